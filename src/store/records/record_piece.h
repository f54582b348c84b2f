// One piece of a record: a header, slots of a tag and a value, and a check value. When a record has
// outgrown a piece, that piece's last slot links to the next.
#pragma once

#include <cstdint>

#include "platform/bytes.h"
#include "store/pages/piece_layout.h"
#include "store/record_ids.h"
#include "store/records/field.h"
#include "store/status.h"

namespace ko {

class RecordSpaceReader;
class StoreFile;

inline constexpr uint32_t kMinPieceSlots = 2;
inline constexpr uint32_t kMaxPieceSlots = 10912;

struct RecordHeader {
  RecordType type{};
  RecordId id = 0;
  uint32_t flags = 0;
};

struct RecordPiece {
  bool continues() const { return next != 0; }
  // One more than the index of its last entry. A link is no entry, and has no index.
  EntryIndex end_index() const { return first_index + slots - (continues() ? 1 : 0); }
  uint32_t SlotOffset(EntryIndex index) const {
    return offset + kPieceHeaderSize + (index - first_index) * kSlotSize;
  }

  RecordHeader header;
  uint32_t offset = 0;
  uint32_t slots = 0;
  EntryIndex first_index = 0;
  uint32_t next = 0;  // the offset of the following piece
};

// The first piece of a record, and the one after a piece that continues. Both answer 33372 for
// bytes that are no such piece.
Result<RecordPiece> ReadPiece(StoreFile& file, uint32_t offset);
Result<RecordPiece> ReadPiece(RecordSpaceReader& space, uint32_t offset);
Result<RecordPiece> ReadNextPiece(RecordSpaceReader& space, const RecordPiece& piece);

// A sealed piece of empty slots. An id of 0 is replaced by the file's next one.
Result<RecordPiece> AllocatePiece(StoreFile& file, RecordHeader header, uint32_t slots);

inline FieldEntry DecodeSlot(ByteView slot, EntryIndex index) {
  return {static_cast<FieldTag>(LoadU16(slot)), index, LoadU32(slot, kSlotValueOffset)};
}
Result<FieldEntry> ReadSlot(StoreFile& file, const RecordPiece& piece, EntryIndex index);

// Whoever writes into a piece seals it before returning. So whatever commits the file, and whenever
// it does, every check value is right.
Status WriteSlot(StoreFile& file, const RecordPiece& piece, const FieldEntry& entry);
Status SealPiece(StoreFile& file, const RecordPiece& piece);

}  // namespace ko
