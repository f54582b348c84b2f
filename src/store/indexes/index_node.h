// One node of a tree, copied out of its page. A reader that works on the copy cannot have slots
// shift under it, and a writer may let it overflow before it splits it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"
#include "store/indexes/stored_key.h"
#include "store/pages/page_layout.h"
#include "store/status.h"

namespace ko {

class IndexNode {
 public:
  // An empty node.
  IndexNode(PageKind kind, uint32_t key_length) : kind_(kind), key_length_(key_length) {}

  // Answers 33496 for a page that is no node, or that counts more slots than it can hold.
  static Result<IndexNode> FromPage(PageKind kind, uint32_t key_length, ByteView body);
  // The node must fit.
  void StoreInto(MutableByteView body) const;

  static Bytes LeafSlot(const IndexEntry& entry);
  static Bytes InnerSlot(ByteView bound, uint32_t child);

  PageKind kind() const { return kind_; }
  bool is_leaf() const { return kind_ == PageKind::kLeafNode; }
  size_t size() const { return slots_.size() / slot_size(); }
  bool empty() const { return slots_.empty(); }
  bool fits_in_page() const;
  // The most slots that fit in a page.
  size_t capacity() const;

  // In an inner node an entry has only a key, which no key under that child exceeds.
  IndexEntry entry(size_t slot) const;
  uint32_t child(size_t slot) const;
  ByteView last_key() const { return entry(size() - 1).key; }

  void InsertSlot(size_t before, ByteView slot);
  void RemoveSlot(size_t slot);
  // Moves the slots from `first` on into a new node.
  IndexNode SplitOff(size_t first);

 private:
  size_t slot_size() const;
  ByteView SlotBytes(size_t slot) const;
  Bytes::iterator StartOf(size_t slot);

  PageKind kind_;
  uint32_t key_length_;
  Bytes slots_;
};

}  // namespace ko
