// The life of a record, as its flags word tells it: created, committed, flagged, deleted.
#include <algorithm>
#include <array>

#include "store/indexes/key_upkeep.h"
#include "store/pages/header_page.h"
#include "store/pages/logical_space.h"
#include "store/pages/record_location_cache.h"
#include "store/post_office_handle.h"
#include "store/records/all_or_nothing.h"
#include "store/records/record_chain.h"
#include "store/records/record_cursor.h"
#include "store/records/record_piece.h"

namespace ko {
namespace {

Result<bool> IsChangeTrackingOn(StoreFile& file) {
  KO_ASSIGN_OR_RETURN(const uint32_t flags, GetHeaderFlags(file));
  return (flags & kHeaderTracksChanges) != 0;
}

Status NoteChangedRecord(const RecordCursor& record) {
  KO_ASSIGN_OR_RETURN(const bool tracking, IsChangeTrackingOn(record.file()));
  return tracking ? EnterChangedRecord(record) : Status::kOk;
}

Status CheckIdIsFree(StoreFile& file, RecordId id) {
  const Status status = OpenRecord(file, id).status();
  if (status == Status::kNoSuchRecord) return Status::kOk;
  return status == Status::kOk ? Status::kDuplicateKey : status;
}

Result<RecordCursor> AllocateRecord(StoreFile& file, RecordHeader header, uint32_t slots) {
  KO_RETURN_IF_ERROR(CheckChangeAllowed(file));
  if (header.id != 0) KO_RETURN_IF_ERROR(CheckIdIsFree(file, header.id));
  KO_ASSIGN_OR_RETURN(const RecordPiece piece, AllocatePiece(file, header, slots));
  file.post_office().record_locations().Hold({file.id(), piece.header.id}, piece.offset);
  return RecordCursor::OpenAt(file, piece.header.id, piece.offset);
}

}  // namespace

Result<RecordCursor> CreateRecord(PostOfficeHandle& post_office, StoreFileId file, RecordType type,
                                  const FieldList& fields, NewRecordOptions options) {
  KO_RETURN_IF_ERROR(CheckPostOfficeHandle(post_office));
  if (type == RecordType{}) return Status::kBadArgument;
  KO_ASSIGN_OR_RETURN(StoreFile* const open_file, FindOpenStoreFile(post_office, file));

  const RecordHeader header = {.type = type,
                               .id = options.fixed_id,
                               .flags = kRecordNewFlag | (options.user_flags & kRecordUserFlags)};
  const uint32_t slots = std::max(options.slots, static_cast<uint32_t>(fields.size()));
  KO_ASSIGN_OR_RETURN(RecordCursor record, AllocateRecord(*open_file, header, slots));
  KO_RETURN_IF_ERROR(record.AppendAll(fields));
  return record;
}

Status RecordCursor::Commit() {
  KO_RETURN_IF_ERROR(BeginChange());
  if (is_new() && is_deleted()) return Status::kOk;
  if (!is_new()) return AllOrNothing(*file_, [this] { return NoteChangedRecord(*this); });

  Status refusal = Status::kOk;
  const Status status = AllOrNothing(*file_, [&]() -> Status {
    KO_RETURN_IF_ERROR(WriteRecordFlags(flags_ & ~(kRecordNewFlag | kRecordKeysChangedFlag)));
    post_office().record_locations().Release(reference());
    refusal = AddRecordKeys(*this);
    return refusal == Status::kOk ? NoteChangedRecord(*this) : WithdrawRefusedRecord();
  });
  return FirstFailure(refusal, status);
}

// Leaves the file as sound as if the record had been committed and deleted, so that the bracket can
// go on.
Status RecordCursor::WithdrawRefusedRecord() {
  KO_RETURN_IF_ERROR(RemoveRecordKeys(*this, MissingKey::kIsPassedOver));
  return WriteRecordFlags(flags_ | kRecordDeletedFlag);
}

Status RecordCursor::Delete(MissingKey missing) {
  KO_RETURN_IF_ERROR(BeginChange());
  if (is_deleted()) {
    return AllOrNothing(*file_,
                        [this] { return RemoveRecordKeys(*this, MissingKey::kIsPassedOver); });
  }
  KO_ASSIGN_OR_RETURN(const uint32_t slots, CountRecordSlots(*this));
  return AllOrNothing(*file_, [&]() -> Status {
    if (!is_new()) {
      KO_RETURN_IF_ERROR(RemoveRecordKeys(*this, missing));
      KO_RETURN_IF_ERROR(NoteChangedRecord(*this));
    }
    KO_RETURN_IF_ERROR(WriteRecordFlags(flags_ | kRecordDeletedFlag));
    return AddToHeaderCounter(*file_, FieldTag::kDeletedBytes, PieceSize(slots)).status();
  });
}

Status RecordCursor::SetUserFlags(uint32_t flags) {
  KO_RETURN_IF_ERROR(BeginChangeOfLiveRecord());
  return ReplaceFlags((flags_ & ~kRecordUserFlags) | (flags & kRecordUserFlags));
}

Status RecordCursor::ChangeFlags(uint32_t bits, FlagChange change) {
  KO_RETURN_IF_ERROR(BeginChangeOfLiveRecord());
  bits &= ~(kRecordNewFlag | kRecordDeletedFlag);
  return ReplaceFlags(change == FlagChange::kSet ? flags_ | bits : flags_ & ~bits);
}

// An index's filter may read the flags, so they have keys to keep up like any field.
Status RecordCursor::ReplaceFlags(uint32_t flags) {
  if (flags == flags_) return Status::kOk;
  return AllOrNothing(*file_, [&]() -> Status {
    if (is_new()) return WriteRecordFlags(flags);
    KO_ASSIGN_OR_RETURN(const auto keys, RecordKeys::BeforeFlagsChange(*this));
    KO_RETURN_IF_ERROR(WriteRecordFlags(flags));
    return keys.UpdateRecordKeys(*this).status();
  });
}

Status RecordCursor::WriteRecordFlags(uint32_t flags) {
  KO_ASSIGN_OR_RETURN(const RecordPiece piece, ReadPiece(*file_, offset_));
  std::array<uint8_t, sizeof flags> word{};
  StoreU32(word, 0, flags);
  KO_RETURN_IF_ERROR(WriteFileBytes(*file_, offset_ + kPieceFlagsOffset, word));
  flags_ = flags;
  return SealPiece(*file_, piece);
}

Status RecordCursor::BeginChange() {
  KO_RETURN_IF_ERROR(CheckPostOfficeHandle(post_office()));
  KO_RETURN_IF_ERROR(CheckChangeAllowed(*file_));
  KO_ASSIGN_OR_RETURN(*this, OpenAt(*file_, id_, offset_));
  return Status::kOk;
}

Status RecordCursor::BeginChangeOfLiveRecord() {
  KO_RETURN_IF_ERROR(BeginChange());
  return is_deleted() ? Status::kRecordDeleted : Status::kOk;
}

}  // namespace ko
