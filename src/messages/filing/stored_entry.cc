/*
 * Opens, reads, finds and changes the mailbox records that put a message in a folder.
 * OpenMessageEntry checks the type of a record but leaves the test for deletion to its caller.
 * Read turns a record into plain fields, and three of the ids among them are what
 * FindEntriesOfMessage searches by. ChangeEntryStatus commits the one entry and adjusts no totals,
 * so a caller that changes the read bit has to do that itself.
 */
#include "messages/filing/stored_entry.h"

#include "core/values/message_flags.h"
#include "store/indexes/index_search.h"

namespace ko {

ApiResult<RecordCursor> OpenMessageEntry(PostOfficeHandle& post_office, RecordReference entry) {
  if (entry.id == 0) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(RecordCursor record, OpenRecord(post_office, entry));
  if (record.type() != RecordType::kMessageEntry) return ApiError::kFailed;
  return record;
}

ApiResult<StoredEntry> StoredEntry::Read(const RecordCursor& record) {
  StoredEntry entry;
  MessageEntryFields& message = entry.message;
  message.flags = ConvertStoredFlags(record.flags());
  KO_ASSIGN_OR_RETURN(entry.folder, record.Number(FieldTag::kParent));
  KO_ASSIGN_OR_RETURN(entry.sequence, record.Number(FieldTag::kSequenceNumber));
  // From here on a missing field reads as 0; the folder and the sequence number have no such
  // fallback.
  KO_ASSIGN_OR_RETURN(message.message_number, record.NumberOr(FieldTag::kMessageNumber, 0));
  KO_ASSIGN_OR_RETURN(message.size, record.NumberOr(FieldTag::kRangeLength, 0));
  KO_ASSIGN_OR_RETURN(message.post_office_unique_id, record.NumberOr(FieldTag::kUniqueId, 0));
  KO_ASSIGN_OR_RETURN(message.unique_id, record.NumberOr(FieldTag::kMessageUniqueId, 0));
  return entry;
}

ApiResult<std::vector<RecordCursor>> FindEntriesOfMessage(PostOfficeHandle& post_office,
                                                          StoreFileId mailbox,
                                                          const MessageEntryFields& message) {
  KO_ASSIGN_OR_RETURN(const auto found,
                      CollectRecords(post_office, {mailbox, kMessagesByUniqueId},
                                     KeyStartsWith({message.post_office_unique_id,
                                                    message.unique_id, message.message_number})));
  std::vector<RecordCursor> entries;
  for (const RecordReference reference : found) {
    KO_ASSIGN_OR_RETURN(const RecordCursor entry, OpenRecord(post_office, reference));
    // A crash in the middle of a deletion can leave the key behind.
    if (entry.type() == RecordType::kMessageEntry && !entry.is_deleted()) entries.push_back(entry);
  }
  return entries;
}

ApiError ChangeEntryStatus(RecordCursor& entry, uint32_t bits, FlagChange change) {
  // Compares only the bits asked for. To set 0b11 where 0b01 is present, 0b01 differs from 0b11
  // and the entry is written; to clear, the masked value must be 0 already. With `bits` 0 both
  // sides are 0, so an empty half of a change writes nothing.
  if ((entry.flags() & bits) == (change == FlagChange::kSet ? bits : 0)) return ApiError::kOk;
  KO_RETURN_IF_ERROR(entry.ChangeFlags(bits, change));
  return MapStatusToApiError(entry.Commit());
}

}  // namespace ko
