#include "store/records/record_piece.h"

#include <algorithm>
#include <array>

#include "store/pages/file_growth.h"
#include "store/pages/logical_space.h"
#include "store/records/record_chain.h"

namespace ko {
namespace {

// The length field counts the bytes after itself: the rest of the header, and the slots.
constexpr uint32_t kCountedHeaderBytes = kPieceHeaderSize - kPieceTypeOffset;

using PieceHeaderImage = std::array<uint8_t, kPieceHeaderSize>;

Result<RecordPiece> DecodePieceHeader(const PieceHeaderImage& image, uint32_t offset) {
  const uint32_t length = LoadU16(image, kPieceLengthOffset);
  if (LoadU16(image) != kPieceMagic || length <= kCountedHeaderBytes ||
      (length - kCountedHeaderBytes) % kSlotSize != 0) {
    return Status::kBadRecordPiece;
  }
  return RecordPiece{
      .header = {.type = static_cast<RecordType>(LoadU16(image, kPieceTypeOffset)),
                 .id = LoadU32(image, kPieceIdOffset),
                 .flags = LoadU32(image, kPieceFlagsOffset)},
      .offset = offset,
      .slots = (length - kCountedHeaderBytes) / kSlotSize,
  };
}

PieceHeaderImage EncodePieceHeader(const RecordPiece& piece) {
  PieceHeaderImage image{};
  StoreU16(image, 0, kPieceMagic);
  StoreU16(image, kPieceLengthOffset,
           static_cast<uint16_t>(kCountedHeaderBytes + piece.slots * kSlotSize));
  StoreU16(image, kPieceTypeOffset, static_cast<uint16_t>(piece.header.type));
  StoreU32(image, kPieceIdOffset, piece.header.id);
  StoreU32(image, kPieceFlagsOffset, piece.header.flags);
  return image;
}

Result<FieldEntry> ReadSlotWith(RecordSpaceReader& space, const RecordPiece& piece,
                                EntryIndex index) {
  std::array<uint8_t, kSlotSize> slot{};
  KO_RETURN_IF_ERROR(space.Read(piece.SlotOffset(index), slot));
  return DecodeSlot(slot, index);
}

Result<RecordId> TakeRecordId(StoreFile& file) {
  KO_ASSIGN_OR_RETURN(const RecordId id, AddToHeaderCounter(file, FieldTag::kLastRecordId, 1));
  if (id != 0) return id;
  // The counter must not start again, or ids would be handed out twice.
  KO_RETURN_IF_ERROR(AddToHeaderCounter(file, FieldTag::kLastRecordId, UINT32_MAX));
  return Status::kBeyondEnd;
}

}  // namespace

Result<RecordPiece> ReadPiece(StoreFile& file, uint32_t offset) {
  RecordSpaceReader space(file);
  return ReadPiece(space, offset);
}

Result<RecordPiece> ReadPiece(RecordSpaceReader& space, uint32_t offset) {
  PieceHeaderImage image{};
  KO_RETURN_IF_ERROR(space.Read(offset, image));
  KO_ASSIGN_OR_RETURN(RecordPiece piece, DecodePieceHeader(image, offset));

  const Status in_range = CheckRecordRange(space.file(), offset, PieceSize(piece.slots));
  if (in_range == Status::kBeyondEnd) return Status::kBadRecordPiece;
  KO_RETURN_IF_ERROR(in_range);

  KO_ASSIGN_OR_RETURN(const FieldEntry last, ReadSlotWith(space, piece, piece.slots - 1));
  if (last.tag == FieldTag::kContinuation) piece.next = last.value;
  return piece;
}

Result<RecordPiece> ReadNextPiece(RecordSpaceReader& space, const RecordPiece& piece) {
  // Record space only grows, so a sound chain only leads forwards. That rules out every loop.
  if (piece.next < piece.offset + PieceSize(piece.slots)) return Status::kBadRecordPiece;
  KO_ASSIGN_OR_RETURN(RecordPiece next, ReadPiece(space, piece.next));
  if (next.header.type != RecordType::kContinuation) return Status::kBadRecordPiece;
  next.first_index = piece.end_index();
  return next;
}

Result<RecordPiece> AllocatePiece(StoreFile& file, RecordHeader header, uint32_t slots) {
  if (slots > kMaxPieceSlots) return Status::kTooManySlots;
  RecordPiece piece{.header = header, .slots = std::max(slots, kMinPieceSlots)};
  if (header.id == 0) {
    KO_ASSIGN_OR_RETURN(piece.header.id, TakeRecordId(file));
  }
  KO_ASSIGN_OR_RETURN(piece.offset,
                      ExtendStoreFile(file, PieceSize(piece.slots), Placement::kRecordPiece));
  KO_RETURN_IF_ERROR(WriteFileBytes(file, piece.offset, EncodePieceHeader(piece)));
  KO_RETURN_IF_ERROR(SealPiece(file, piece));
  return piece;
}

Result<FieldEntry> ReadSlot(StoreFile& file, const RecordPiece& piece, EntryIndex index) {
  RecordSpaceReader space(file);
  return ReadSlotWith(space, piece, index);
}

Status WriteSlot(StoreFile& file, const RecordPiece& piece, const FieldEntry& entry) {
  std::array<uint8_t, kSlotSize> slot{};
  StoreU16(slot, 0, static_cast<uint16_t>(entry.tag));
  StoreU32(slot, kSlotValueOffset, entry.value);
  return WriteFileBytes(file, piece.SlotOffset(entry.index), slot);
}

Status SealPiece(StoreFile& file, const RecordPiece& piece) {
  return UpdateHeaderChecksum(file, piece.offset, PieceSize(piece.slots) - kCheckValueSize);
}

}  // namespace ko
