/*
 * Keeps one tree node in memory as a packed run of equally long slots: a key with a record id and
 * a location in a leaf, a key with a child page in an inner node. LoadPage and StoreInto translate
 * from and to a page body, which is a 16-bit slot count and then the slots. InsertSlot is bounded
 * by kRoom and not by the page, so fits_in_page must hold before StoreInto.
 */
#include "store/indexes/index_node.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ko {

// A leaf has room for two slots of the longest key, and no more.
static_assert(2 * (kMaxKeyLength + 2 * sizeof(uint32_t)) <= kPageBodySize - sizeof(uint16_t));
// With one more byte in each key, two slots and the count would no longer fit.
static_assert(2 * (kMaxKeyLength + 1 + 2 * sizeof(uint32_t)) > kPageBodySize - sizeof(uint16_t));

IndexNode::IndexNode(const IndexNode& other)
    : kind_(other.kind_), key_length_(other.key_length_), used_(other.used_) {
  // Only the used bytes are copied; those beyond them have no meaning.
  std::memcpy(slots_.data(), other.slots_.data(), used_);
}

IndexNode& IndexNode::operator=(const IndexNode& other) {
  if (this == &other) return *this;
  kind_ = other.kind_;
  key_length_ = other.key_length_;
  used_ = other.used_;
  std::memcpy(slots_.data(), other.slots_.data(), used_);
  return *this;
}

Status IndexNode::LoadPage(PageKind kind, uint32_t key_length, ByteView body) {
  // Emptied first, so that a failed load leaves no old slots to be read with a new kind or key
  // length.
  used_ = 0;
  if (kind != PageKind::kLeafNode && kind != PageKind::kInnerNode) return Status::kIndexChanged;
  kind_ = kind;
  // Kind and key length must be set before slot_size() is used below, since it is worked out from
  // both.
  key_length_ = key_length;
  ByteReader reader(body);
  const uint16_t count = reader.U16();
  const ByteView slots = reader.Take(count * slot_size());
  // A count that asks for more slots than the body holds ends here, with the node still empty.
  if (!reader.ok()) return Status::kIndexChanged;
  static_assert(kPageBodySize - kSlotCountSize <= kRoom);
  std::memcpy(slots_.data(), slots.data(), slots.size());
  used_ = slots.size();
  return Status::kOk;
}

void IndexNode::StoreInto(MutableByteView body) const {
  // Clears what an earlier, fuller node left behind the last slot.
  std::fill(body.begin(), body.end(), uint8_t{0});
  StoreU16(body, 0, static_cast<uint16_t>(size()));
  CopyBytes(used_slots(), body.subspan(kSlotCountSize));
}

Bytes IndexNode::LeafSlot(const IndexEntry& entry) {
  Bytes slot;
  slot.reserve(entry.key.size() + 2 * sizeof(uint32_t));
  ByteWriter(slot).Append(entry.key).U32(entry.record).U32(entry.location);
  return slot;
}

Bytes IndexNode::InnerSlot(ByteView bound, uint32_t child) {
  Bytes slot;
  slot.reserve(bound.size() + sizeof(uint32_t));
  ByteWriter(slot).Append(bound).U32(child);
  return slot;
}

bool IndexNode::fits_in_page() const { return kSlotCountSize + used_ <= kPageBodySize; }

size_t IndexNode::capacity() const { return (kPageBodySize - kSlotCountSize) / slot_size(); }

IndexEntry IndexNode::entry(size_t slot) const {
  const ByteView bytes = SlotBytes(slot);
  if (!is_leaf()) return {bytes.first(key_length_)};
  return {bytes.first(key_length_), LoadU32(bytes, key_length_),
          LoadU32(bytes, key_length_ + kNodeWordSize)};
}

uint32_t IndexNode::child(size_t slot) const { return LoadU32(SlotBytes(slot), key_length_); }

void IndexNode::InsertSlot(size_t before, ByteView slot) {
  // A wrong size or position would write outside the slots, so it stops the process. `before` may
  // equal size(), which appends.
  if (used_ + slot.size() > kRoom || slot.size() != slot_size() || before > size()) std::abort();
  uint8_t* const start = StartOf(before);
  // With three slots of 20 bytes, inserting before slot 1 moves 60 - 20 = 40 bytes up.
  std::memmove(start + slot.size(), start, used_ - before * slot_size());
  std::memcpy(start, slot.data(), slot.size());
  used_ += slot.size();
}

void IndexNode::RemoveSlot(size_t slot) {
  if (slot >= size()) std::abort();
  uint8_t* const start = StartOf(slot);
  // Removing slot 1 of those three moves 60 - 40 = 20 bytes down; for the last slot it is 0.
  std::memmove(start, start + slot_size(), used_ - (slot + 1) * slot_size());
  used_ -= slot_size();
}

IndexNode IndexNode::SplitOff(size_t first) {
  if (first > size()) std::abort();
  IndexNode right(kind_, key_length_);
  // Worked out before this node's own used_ is cut below. When `first` equals size(), the right
  // node is empty.
  right.used_ = used_ - first * slot_size();
  std::memcpy(right.slots_.data(), StartOf(first), right.used_);
  used_ = first * slot_size();
  return right;
}

// A 12-byte key makes slots of 20 bytes in a leaf and 16 in an inner node.
size_t IndexNode::slot_size() const { return key_length_ + (is_leaf() ? 2 : 1) * kNodeWordSize; }

ByteView IndexNode::SlotBytes(size_t slot) const {
  return used_slots().subspan(slot * slot_size(), slot_size());
}

}  // namespace ko
