#include "store/records/record_chain.h"

#include <algorithm>
#include <array>

#include "store/io/store_file.h"
#include "store/pages/file_pages.h"
#include "store/pages/header_page.h"
#include "store/pages/logical_space.h"
#include "store/records/record_cursor.h"
#include "store/records/record_piece.h"

namespace ko {
namespace {

// The piece that holds `index`, looking from `piece` onwards; the last one when none does.
Result<RecordPiece> LocateEntry(RecordSpaceReader& space, RecordPiece piece, EntryIndex index) {
  while (index >= piece.end_index() && piece.continues()) {
    KO_ASSIGN_OR_RETURN(piece, ReadNextPiece(space, piece));
  }
  return piece;
}

Result<RecordPiece> LocateEntry(const RecordCursor& record, EntryIndex index) {
  RecordSpaceReader space(record.file());
  KO_ASSIGN_OR_RETURN(const RecordPiece first, record.FirstPiece(space));
  return LocateEntry(space, first, index);
}

Result<RecordPiece> LastPiece(const RecordCursor& record) {
  return LocateEntry(record, kNoEntryIndex);
}

Status AppendPiece(const RecordCursor& record, uint32_t extra_slots) {
  StoreFile& file = record.file();
  KO_ASSIGN_OR_RETURN(const RecordPiece last, LastPiece(record));
  KO_ASSIGN_OR_RETURN(const FieldEntry moved, ReadSlot(file, last, last.end_index() - 1));

  // The last entry moves into the new piece before the link takes its slot.
  KO_ASSIGN_OR_RETURN(RecordPiece added,
                      AllocatePiece(file, {.type = RecordType::kContinuation}, extra_slots + 1));
  added.first_index = moved.index;
  KO_RETURN_IF_ERROR(WriteSlot(file, added, moved));
  KO_RETURN_IF_ERROR(SealPiece(file, added));

  KO_RETURN_IF_ERROR(WriteSlot(file, last, {FieldTag::kContinuation, moved.index, added.offset}));
  return SealPiece(file, last);
}

}  // namespace

Result<FieldEntry> FindSlot(const RecordCursor& record, EntryIndex after,
                            FunctionRef<bool(const FieldEntry&)> accept) {
  constexpr uint32_t kSlotsPerRead = 12;
  std::array<uint8_t, size_t{kSlotsPerRead} * kSlotSize> buffer{};

  RecordSpaceReader space(record.file());
  KO_ASSIGN_OR_RETURN(RecordPiece piece, record.FirstPiece(space));
  for (EntryIndex index = after == kNoEntryIndex ? 0 : after + 1;;) {
    if (index >= piece.end_index()) {
      KO_ASSIGN_OR_RETURN(piece, LocateEntry(space, piece, index));
      if (index >= piece.end_index()) return Status::kFieldAbsent;
    }
    const size_t count = std::min(kSlotsPerRead, piece.end_index() - index);
    const MutableByteView slots = MutableByteView(buffer).first(count * kSlotSize);
    KO_RETURN_IF_ERROR(space.Read(piece.SlotOffset(index), slots));
    for (size_t at = 0; at < slots.size(); at += kSlotSize) {
      const FieldEntry entry = DecodeSlot(slots.subspan(at), index++);
      if (accept(entry)) return entry;
    }
  }
}

Result<FieldEntry> ReadFieldEntry(const RecordCursor& record, EntryIndex index) {
  const Result<RecordPiece> located = LocateEntry(record, index);
  // The chain ends where it breaks, and no entry lies beyond. Scans and writes still fail there.
  if (located.status() == Status::kBadRecordPiece) return Status::kFieldAbsent;
  KO_ASSIGN_OR_RETURN(const RecordPiece piece, located);
  if (index >= piece.end_index()) return Status::kFieldAbsent;
  return ReadSlot(record.file(), piece, index);
}

Status WriteFieldEntries(const RecordCursor& record, std::span<const FieldEntry> entries) {
  while (!entries.empty()) {
    KO_ASSIGN_OR_RETURN(const RecordPiece piece, LocateEntry(record, entries.front().index));
    const auto is_in_piece = [&piece](const FieldEntry& entry) {
      return entry.index >= piece.first_index && entry.index < piece.end_index();
    };
    if (!is_in_piece(entries.front())) return Status::kEntryBeyondChain;
    for (; !entries.empty() && is_in_piece(entries.front()); entries = entries.subspan(1)) {
      KO_RETURN_IF_ERROR(WriteSlot(record.file(), piece, entries.front()));
    }
    KO_RETURN_IF_ERROR(SealPiece(record.file(), piece));
  }
  return Status::kOk;
}

Status ExtendRecord(const RecordCursor& record, uint32_t extra_slots) {
  // The last piece gains a link: no copy of a piece is to be trusted, however this ends.
  const Status status = AppendPiece(record, extra_slots);
  ++record.file().pages().piece_epoch;
  return status;
}

Result<uint32_t> CountRecordSlots(const RecordCursor& record) {
  KO_ASSIGN_OR_RETURN(const RecordPiece last, LastPiece(record));
  return last.end_index();
}

Result<uint32_t> AddToHeaderCounter(StoreFile& file, FieldTag tag, uint32_t delta) {
  KO_ASSIGN_OR_RETURN(const uint32_t count, GetHeaderField(file, tag));
  KO_RETURN_IF_ERROR(SetHeaderField(file, tag, count + delta));
  return count + delta;
}

}  // namespace ko
