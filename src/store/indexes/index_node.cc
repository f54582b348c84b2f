#include "store/indexes/index_node.h"

#include <algorithm>

namespace ko {
namespace {

constexpr size_t kSlotCountSize = sizeof(uint16_t);
constexpr size_t kNodeWordSize = sizeof(uint32_t);

// A leaf has room for two slots of the longest key, and no more.
static_assert(2 * (kMaxKeyLength + 2 * kNodeWordSize) <= kPageBodySize - kSlotCountSize);
static_assert(2 * (kMaxKeyLength + 1 + 2 * kNodeWordSize) > kPageBodySize - kSlotCountSize);

}  // namespace

Result<IndexNode> IndexNode::FromPage(PageKind kind, uint32_t key_length, ByteView body) {
  if (kind != PageKind::kLeafNode && kind != PageKind::kInnerNode) return Status::kIndexChanged;
  IndexNode node(kind, key_length);
  ByteReader reader(body);
  const uint16_t count = reader.U16();
  const ByteView slots = reader.Take(count * node.slot_size());
  if (!reader.ok()) return Status::kIndexChanged;
  // With room for the slot that a writer inserts before the node splits.
  node.slots_.reserve(slots.size() + node.slot_size());
  node.slots_.assign(slots.begin(), slots.end());
  return node;
}

void IndexNode::StoreInto(MutableByteView body) const {
  std::fill(body.begin(), body.end(), uint8_t{0});
  StoreU16(body, 0, static_cast<uint16_t>(size()));
  CopyBytes(slots_, body.subspan(kSlotCountSize));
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

bool IndexNode::fits_in_page() const { return kSlotCountSize + slots_.size() <= kPageBodySize; }

size_t IndexNode::capacity() const { return (kPageBodySize - kSlotCountSize) / slot_size(); }

IndexEntry IndexNode::entry(size_t slot) const {
  const ByteView bytes = SlotBytes(slot);
  if (!is_leaf()) return {bytes.first(key_length_)};
  return {bytes.first(key_length_), LoadU32(bytes, key_length_),
          LoadU32(bytes, key_length_ + kNodeWordSize)};
}

uint32_t IndexNode::child(size_t slot) const { return LoadU32(SlotBytes(slot), key_length_); }

void IndexNode::InsertSlot(size_t before, ByteView slot) {
  slots_.insert(StartOf(before), slot.begin(), slot.end());
}

void IndexNode::RemoveSlot(size_t slot) { slots_.erase(StartOf(slot), StartOf(slot + 1)); }

IndexNode IndexNode::SplitOff(size_t first) {
  IndexNode right(kind_, key_length_);
  right.slots_.assign(StartOf(first), slots_.end());
  slots_.erase(StartOf(first), slots_.end());
  return right;
}

size_t IndexNode::slot_size() const { return key_length_ + (is_leaf() ? 2 : 1) * kNodeWordSize; }

ByteView IndexNode::SlotBytes(size_t slot) const {
  return ByteView(slots_).subspan(slot * slot_size(), slot_size());
}

Bytes::iterator IndexNode::StartOf(size_t slot) {
  return slots_.begin() + static_cast<std::ptrdiff_t>(slot * slot_size());
}

}  // namespace ko
