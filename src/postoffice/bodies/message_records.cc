#include "postoffice/bodies/message_records.h"

#include <algorithm>
#include <vector>

#include "postoffice/post_office.h"
#include "store/current_time.h"
#include "store/indexes/index_search.h"
#include "store/io/statistics.h"
#include "store/records/record_calls.h"
#include "store/records/record_piece.h"
#include "store/records/store_change.h"
#include "store/unique_id.h"

namespace ko {
namespace {

// The entries that every message record starts with.
constexpr uint32_t kFixedMessageEntries = 9;
constexpr uint32_t kMessageDependentKey = 1;

// Takes the first field with this tag out of the list.
std::optional<uint32_t> ExtractNumber(FieldList& fields, FieldTag tag) {
  const auto found = std::find_if(fields.begin(), fields.end(),
                                  [&](const Field& field) { return field.tag == tag; });
  if (found == fields.end()) return std::nullopt;
  const uint32_t number = found->data.number();
  fields.erase(found);
  return number;
}

Result<MessageNumber> TakeMessageNumber(PostOfficeHandle& store) {
  KO_ASSIGN_OR_RETURN(auto record, OpenRecord(store, {kMessageIndexFile, kFileRecord}));
  KO_ASSIGN_OR_RETURN(const MessageNumber last, record.Number(FieldTag::kLastMessageNumber));
  KO_RETURN_IF_ERROR(record.Set(FieldTag::kLastMessageNumber, last + 1));
  KO_RETURN_IF_ERROR(record.Commit());
  return last + 1;
}

// Makes the record for a cursor that has its number and range, and gives the cursor its two ids.
Status WriteMessageRecord(PostOfficeHandle& store, MessageTextCursor& cursor, FieldList fields) {
  std::optional<uint32_t> origin_id = ExtractNumber(fields, FieldTag::kUniqueId);
  const std::optional<uint32_t> message_id = ExtractNumber(fields, FieldTag::kMessageUniqueId);
  if (!origin_id) {
    KO_ASSIGN_OR_RETURN(origin_id, GetStoreFileUniqueId(store, kMessageIndexFile));
  }
  const uint64_t slots = uint64_t{kFixedMessageEntries} + fields.size() + cursor.extra_entries;
  KO_ASSIGN_OR_RETURN(
      auto record,
      CreateRecord(store, kMessageIndexFile, RecordType::kMessage, {},
                   {.slots = static_cast<uint32_t>(std::min<uint64_t>(slots, kMaxPieceSlots))}));
  cursor.record = record.id();
  cursor.unique_id = message_id.value_or(MakeUniqueId(kMessageIndexFile.value(), record.id()));

  const Db6Time now = CurrentDateAndTime();
  fields.insert(fields.begin(), {{FieldTag::kMessageNumber, cursor.number},
                                 {FieldTag::kTextFile, cursor.text_file},
                                 {FieldTag::kRangeOffset, cursor.range_offset},
                                 {FieldTag::kRangeLength, cursor.range_length},
                                 {FieldTag::kMessageDate, now.date},
                                 {FieldTag::kMessageTime, now.time},
                                 {FieldTag::kTextKind, cursor.text_kind},
                                 {FieldTag::kUniqueId, *origin_id},
                                 {FieldTag::kMessageUniqueId, cursor.unique_id}});
  KO_RETURN_IF_ERROR(record.AppendAll(fields));
  return record.Commit();
}

// A record's id goes to another when the change that made it is abandoned.
bool IsRecordOfMessage(const RecordCursor& record, MessageNumber number) {
  return record.type() == RecordType::kMessage && !record.is_deleted() &&
         record.Number(FieldTag::kMessageNumber).value_or(0) == number;
}

// Answers how many holders are left.
Result<size_t> ReleaseHold(RecordCursor& message, std::optional<HolderId> holder) {
  KO_ASSIGN_OR_RETURN(const std::vector<FieldEntry> holds, message.Entries(FieldTag::kHolder));
  if (!holder) return holds.size();
  const auto hold = std::find_if(holds.begin(), holds.end(),
                                 [&](const FieldEntry& entry) { return entry.value == *holder; });
  if (hold == holds.end()) return Status::kNotAHolder;
  KO_RETURN_IF_ERROR(message.WriteEntry({FieldTag::kFormerHolder, hold->index, *holder}));
  return holds.size() - 1;
}

Status DeleteMessageBody(PostOffice& post_office, StoreChange& change, RecordCursor& message,
                         const MessagePlace& place) {
  KO_RETURN_IF_ERROR(message.Delete());
  // The record is gone from the disk before its range is free, so a crash can only strand the
  // range.
  KO_RETURN_IF_ERROR(change.Flush());
  KO_RETURN_IF_ERROR(FreeTextSpace(post_office, place.text_file, place.range, RangeUse::kMessage));
  if ((message.flags() & kHasDependentsFlag) == 0) return Status::kOk;
  KO_ASSIGN_OR_RETURN(const uint32_t origin_id, message.Number(FieldTag::kUniqueId));
  KO_ASSIGN_OR_RETURN(const uint32_t message_id, message.Number(FieldTag::kMessageUniqueId));
  return DeleteDependentRecords(post_office, origin_id, message_id, kMessageDependentKey);
}

Result<TimeValue> MessageCreationTime(const RecordCursor& message) {
  KO_ASSIGN_OR_RETURN(const uint32_t date, message.Number(FieldTag::kMessageDate));
  KO_ASSIGN_OR_RETURN(const uint32_t time, message.Number(FieldTag::kMessageTime));
  KO_ASSIGN_OR_RETURN(const TimeValue created, qvConvertFromDB6({date, time}));
  return created;
}

void CountDeletedMessage(PostOfficeHandle& store, TextRange range, TimeValue created,
                         SteadyTime deletion_began) {
  CountStatistic(store, StatisticId::kMessagesDeleted);
  CountStatistic(store, StatisticId::kBytesDeleted, range.length);
  CountTimeAndSquare(store, StatisticId::kDeletedAgeSeconds,
                     qvTimeDiffMS(qvGetCurrentTime(), created) / kMillisecondsPerSecond);
  CountTimeAndSquare(store, StatisticId::kDeleteTime, MillisecondsSince(deletion_began));
}

}  // namespace

Status CreateMessageRecord(PostOffice& post_office, MessageTextCursor& cursor,
                           const FieldList& fields) {
  PostOfficeHandle& store = post_office.store();
  KO_ASSIGN_OR_RETURN(const uint32_t length, RangeLengthFor(cursor.text_length));
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(store, kMessageIndexFile));
  KO_ASSIGN_OR_RETURN(const TextRange range,
                      AllocateTextSpace(post_office, length, RangeUse::kMessage));
  KO_ASSIGN_OR_RETURN(const MessageNumber number, TakeMessageNumber(store));
  // Range and number are taken on disk before a record has them, so a crash can only waste them.
  KO_RETURN_IF_ERROR(change.Flush());

  // After a failure the caller's cursor must not lead into a range that it does not own.
  MessageTextCursor filled = cursor;
  filled.text_file = kMessageTextFile;
  filled.range_offset = range.offset;
  filled.range_length = range.length;
  filled.number = number;
  KO_RETURN_IF_ERROR(WriteMessageRecord(store, filled, fields));
  KO_RETURN_IF_ERROR(change.Commit());
  cursor = filled;
  return Status::kOk;
}

Result<RecordCursor> FindMessageRecord(PostOffice& post_office, MessageNumber number) {
  KO_ASSIGN_OR_RETURN(BodyIndexes* const indexes, post_office.body_indexes());
  if (number != 0 && indexes->last_found.number == number) {
    const auto known = OpenRecord(post_office.store(), indexes->last_found.record);
    if (known.ok() && IsRecordOfMessage(*known, number)) return known;
  }
  KO_ASSIGN_OR_RETURN(const RecordReference found,
                      indexes->messages_by_number.FindKey(KeyStartsWith({number})));
  KO_ASSIGN_OR_RETURN(const auto record, OpenRecord(post_office.store(), found));
  // A crash in the middle of a deletion can leave the key behind.
  if (record.is_deleted()) return Status::kKeyNotFound;
  indexes->last_found = {number, found};
  return record;
}

Result<MessagePlace> ReadMessagePlace(const RecordCursor& message) {
  KO_ASSIGN_OR_RETURN(const uint32_t text_file, message.Number(FieldTag::kTextFile));
  KO_ASSIGN_OR_RETURN(const uint32_t offset, message.Number(FieldTag::kRangeOffset));
  KO_ASSIGN_OR_RETURN(const uint32_t length, message.Number(FieldTag::kRangeLength));
  return MessagePlace{StoreFileId(text_file), {offset, length}};
}

Status AddMessageHolders(PostOffice& post_office, MessageNumber number,
                         std::span<const HolderId> holders) {
  if (holders.empty()) return Status::kBadArgument;
  FieldList holds;
  for (const HolderId holder : holders) holds.push_back({FieldTag::kHolder, holder});

  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(post_office.store(), kMessageIndexFile));
  KO_ASSIGN_OR_RETURN(auto message, FindMessageRecord(post_office, number));
  KO_RETURN_IF_ERROR(message.AppendAll(holds));
  KO_RETURN_IF_ERROR(message.Commit());
  return change.Commit();
}

Status RemoveMessageHolder(PostOffice& post_office, MessageNumber number,
                           std::optional<HolderId> holder) {
  const SteadyTime began = SteadyNow();
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(post_office.store(), kMessageIndexFile));
  KO_ASSIGN_OR_RETURN(auto message, FindMessageRecord(post_office, number));
  KO_ASSIGN_OR_RETURN(const size_t holders_left, ReleaseHold(message, holder));
  if (holders_left > 0) {
    KO_RETURN_IF_ERROR(message.Commit());
    return change.Commit();
  }

  KO_ASSIGN_OR_RETURN(const MessagePlace place, ReadMessagePlace(message));
  const Result<TimeValue> created = MessageCreationTime(message);
  KO_RETURN_IF_ERROR(DeleteMessageBody(post_office, change, message, place));
  KO_RETURN_IF_ERROR(change.Commit());
  if (created.ok()) CountDeletedMessage(post_office.store(), place.range, *created, began);
  return Status::kOk;
}

Status DeleteDependentRecords(PostOffice& post_office, uint32_t origin_id, uint32_t message_id,
                              uint32_t dependent_key) {
  PostOfficeHandle& store = post_office.store();
  KO_ASSIGN_OR_RETURN(const auto dependents,
                      CollectRecords(store, {kMessageIndexFile, kDependentsByMessage},
                                     KeyStartsWith({origin_id, message_id, dependent_key})));
  for (const RecordReference record : dependents) KO_RETURN_IF_ERROR(DeleteRecord(store, record));
  return Status::kOk;
}

}  // namespace ko
