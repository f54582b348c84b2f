// One node of a tree, copied out of its page. A reader that works on the copy cannot have slots
// shift under it, and a writer may let it overflow by one slot before it splits it. The copy is
// held in the node itself, since a page is small: a path through a tree copies a node at each
// level of every seek.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"
#include "store/indexes/key_definition.h"
#include "store/indexes/stored_key.h"
#include "store/pages/page_layout.h"
#include "store/status.h"

namespace ko {

class IndexNode {
 public:
  // An empty node.
  IndexNode(PageKind kind, uint32_t key_length) : kind_(kind), key_length_(key_length) {}
  // Only the slots in use are copied.
  IndexNode(const IndexNode& other);
  IndexNode& operator=(const IndexNode& other);
  ~IndexNode() = default;

  // Takes the slots of a page's body, in place of what the node held. Answers 33496, and leaves
  // the node empty, for a page that is no node or that counts more slots than it can hold.
  Status LoadPage(PageKind kind, uint32_t key_length, ByteView body);
  // The node must fit.
  void StoreInto(MutableByteView body) const;

  static Bytes LeafSlot(const IndexEntry& entry);
  static Bytes InnerSlot(ByteView bound, uint32_t child);

  PageKind kind() const { return kind_; }
  bool is_leaf() const { return kind_ == PageKind::kLeafNode; }
  size_t size() const { return used_ / slot_size(); }
  bool empty() const { return used_ == 0; }
  bool fits_in_page() const;
  // The most slots that fit in a page.
  size_t capacity() const;

  // In an inner node an entry has only a key, which no key under that child exceeds.
  IndexEntry entry(size_t slot) const;
  uint32_t child(size_t slot) const;
  ByteView last_key() const { return entry(size() - 1).key; }

  // A node that does not fit in its page must be split before another slot goes in.
  void InsertSlot(size_t before, ByteView slot);
  void RemoveSlot(size_t slot);
  // Moves the slots from `first` on into a new node.
  IndexNode SplitOff(size_t first);

 private:
  static constexpr size_t kSlotCountSize = sizeof(uint16_t);
  static constexpr size_t kNodeWordSize = sizeof(uint32_t);
  // A page's slots, and one of the longest more.
  static constexpr size_t kRoom =
      kPageBodySize - kSlotCountSize + kMaxKeyLength + 2 * kNodeWordSize;

  size_t slot_size() const;
  ByteView used_slots() const { return {slots_.data(), used_}; }
  ByteView SlotBytes(size_t slot) const;
  uint8_t* StartOf(size_t slot) { return slots_.data() + slot * slot_size(); }

  PageKind kind_;
  uint32_t key_length_;
  size_t used_ = 0;  // bytes of `slots_`
  std::array<uint8_t, kRoom> slots_;
};

}  // namespace ko
