/*
 * Copies one message at a time between the post office and an archive file. On the way in, the
 * record is read and blanked, the archive is checked, and the message is written at its end before
 * the open archive catches up with it. On the way out, the destination and the data ranges are
 * checked first, then storage is reserved, the text is written, and only after that is a folder
 * entry made for it. A failure cuts the archive back, or gives up the reserved message unless its
 * entry may already be on disk.
 */
#include "messages/archives/archive_transfer.h"

#include "core/lists/folder_totals.h"
#include "core/lists/message_entry.h"
#include "core/progress.h"
#include "core/session/same_post_office.h"
#include "core/session/session.h"
#include "core/values/message_flags.h"
#include "ko/message_attributes.h"
#include "messages/archives/archive_file.h"
#include "messages/filing/message_copy_stream.h"
#include "messages/header/blind_recipients.h"
#include "messages/header/item_entry.h"
#include "messages/message.h"
#include "messages/sending/reserved_message.h"

namespace ko {
namespace {

// Into the archive.

ApiResult<RecordBuffer> RecordToArchive(MessageHeader& source) {
  KO_ASSIGN_OR_RETURN(RecordBuffer record, source.ReadAsStored());
  // An enclosure's header tells of items that do not follow it.
  if (record.fixed().signature != HeaderSignature::kMessage) return ApiError::kFailed;
  // The blanking works on the buffer just read, which is why WriteArchivedMessage takes the header
  // part and the recipient block from the record and only the bytes between them from the source.
  KO_RETURN_IF_ERROR(BlankHiddenRecipients(source.session(), record));
  return record;
}

ApiError CheckRoomInArchive(ArchiveContents& archive, uint32_t length) {
  // Catching up first makes messages that others have appended count as known. A size that still
  // differs from the known end then means bytes that belong to no whole message.
  KO_RETURN_IF_ERROR(archive.CatchUp());
  KO_ASSIGN_OR_RETURN(const uint32_t size, archive.file()->Size());
  if (size != archive.end()) return ApiError::kArchiveDamaged;
  KO_ASSIGN_OR_RETURN(const uint32_t free, archive.file()->DiskFree());
  const bool fits = length <= free && FitsWithin(size, length, ArchiveFile::kMaxSize);
  return fits ? ApiError::kOk : ApiError::kShortWrite;
}

ApiError WriteArchivedMessage(const RecordBuffer& record, const MessageSource& source,
                              ArchiveFile& file, ProgressReport& report) {
  const HeaderFixedPart& fixed = record.fixed();
  // A transformed write does not tell why it fell short.
  if (!IsOk(StoreHeaderPart(record, file))) return ApiError::kShortWrite;
  // Starts where the header part ends and stops where the recipient block begins. Copying any
  // further would bring the hidden recipients back from the source.
  KO_RETURN_IF_ERROR(CopyStoredBytes(source, fixed.header_part_length, fixed.recipient_block_offset,
                                     file, &report));
  if (!IsOk(StoreRecipientBlock(record, file))) return ApiError::kShortWrite;
  return file.Flush();
}

// Out of the archive.

ApiResult<RecordBuffer> RecordToFile(MessageHeader& header) {
  KO_ASSIGN_OR_RETURN(RecordBuffer record, header.ReadAsStored());
  // Checked before anything is reserved, so that a message whose items reach outside its data is
  // refused while there is nothing to undo.
  for (const TaggedField& field : record.fields()) {
    if (!LocatesData(field.type)) continue;
    const ItemEntry entry = ItemEntry::Parse(field);
    KO_RETURN_IF_ERROR(header.CheckDataRange(entry.position, entry.size));
  }
  return record;
}

ApiError CheckIsOwnFolder(const Session& session, const Message& destination) {
  KO_ASSIGN_OR_RETURN(const bool same_post_office,
                      IsSamePostOffice(session, destination.GetSession()));
  const MessageFolder& place = destination.folder();
  if (!same_post_office || place.mailbox != session.MailboxFileId()) return ApiError::kFailed;
  return OpenFolderRecord(destination.GetPostOfficeHandle(), {place.mailbox, place.folder})
      .status();
}

// The entry, but for what only the new message record can tell.
ApiResult<MessageEntryFields> EntryForArchived(Message& list, const RecordBuffer& record) {
  KO_ASSIGN_OR_RETURN(const uint32_t priority, list.GetNumber(KO_ATTR_PRIORITY));
  MessageEntryFields entry = {.size = record.fixed().total_length, .flags = KO_MESSAGE_READ};
  entry.flags |= PriorityFlags(priority);
  // The field holds two 32-bit words, the post office first. Words 7 and 1234 go into the entry as
  // they are. With 7 and 0, the 7 is replaced below by the id of this post office, as it is when
  // there is no such field.
  if (const TaggedField* identity = record.FindField(FieldType::kMessageId)) {
    ByteReader words(AsBytes(identity->data));
    entry.post_office_unique_id = words.U32();
    entry.unique_id = words.U32();
  }
  if (entry.unique_id == 0) {
    KO_ASSIGN_OR_RETURN(entry.post_office_unique_id, list.GetSession().PostOfficeUniqueId());
  }
  return entry;
}

FieldList FieldsOfRestoredMessage(HolderId holder, const MessageEntryFields& entry) {
  FieldList fields = {{FieldTag::kHolder, holder},
                      {FieldTag::kUniqueId, entry.post_office_unique_id}};
  // Zero means that the archive held no number. The field is then left out, and the number comes
  // from the reserved message.
  if (entry.unique_id != 0) fields.push_back({FieldTag::kMessageUniqueId, entry.unique_id});
  return fields;
}

ApiError WriteRestoredText(ReservedMessage& stored, HeaderFixedPart fixed,
                           const MessageSource& source, ProgressReport& report) {
  // The fixed part was passed by value, so the number goes into the stored text and the caller's
  // record keeps its own.
  fixed.unique_id = stored.unique_id();
  return stored.WriteText([&](StreamBase& text) -> ApiError {
    KO_RETURN_IF_ERROR(text.WriteTransformed(fixed.Serialize()));
    return CopyStoredBytes(source, kFixedPartSize, fixed.total_length, text, &report);
  });
}

}  // namespace

ApiResult<ArchivePosition> AppendToArchive(Message& list, ArchiveContents& archive,
                                           MessageHeader& source) {
  KO_ASSIGN_OR_RETURN(const RecordBuffer record, RecordToArchive(source));
  ProgressReport report(list.GetSession(), KO_TASK_ARCHIVE_ADD, &list);
  ArchiveFile file(list.GetSession(), archive.file()->Path());
  KO_RETURN_IF_ERROR(file.OpenForAppending());
  KO_RETURN_IF_ERROR(CheckRoomInArchive(archive, record.fixed().total_length));
  // Taken after the room check, whose catching up may have moved the end. It is the place to write
  // at, the length to cut back to and the position to answer.
  const uint32_t offset = archive.end();
  KO_RETURN_IF_ERROR(file.Seek(0, offset, SeekOrigin::kStart));

  ApiError error = WriteArchivedMessage(record, *source.source(), file, report);
  if (IsOk(error)) error = archive.CatchUp();
  if (IsOk(error)) return ArchiveContents::PositionAt(offset);
  // If this fails too, the earlier messages are still readable and the next append answers -47.
  IgnoreFailure(file.SetSize(offset));
  return error;
}

ApiError FileFromArchive(Message& list, Message& destination) {
  KO_RETURN_IF_ERROR(CheckIsOwnFolder(list.GetSession(), destination));
  KO_ASSIGN_OR_RETURN(const auto header, list.HeaderBuffer());
  KO_ASSIGN_OR_RETURN(const RecordBuffer record, RecordToFile(*header));
  KO_ASSIGN_OR_RETURN(MessageEntryFields entry, EntryForArchived(list, record));
  ProgressReport report(list.GetSession(), KO_TASK_ARCHIVE_TRANSFER, &list);

  // Through the destination's session, so that its list sees the entry without a refresh.
  Session& session = destination.GetSession();
  const HolderId owner = destination.OwnerEntryId();
  KO_ASSIGN_OR_RETURN(
      ReservedMessage stored,
      ReservedMessage::Reserve(session, entry.size, FieldsOfRestoredMessage(owner, entry)));
  entry.message_number = stored.number();
  // From here on the entry and the text carry the same number, even if the archive held none.
  entry.unique_id = stored.unique_id();

  Filing filing = {.error = WriteRestoredText(stored, record.fixed(), *header->source(), report)};
  if (IsOk(filing.error)) {
    filing = AddMessageEntry(session, owner, destination.GetFolderId(), entry);
  }
  // The stored message may be given up only while no entry can refer to it. Otherwise it is kept
  // and completed, even if filing reported an error, since an entry without its message would be
  // worse.
  if (!filing.may_be_on_disk) {
    stored.GiveUp(owner);
    return filing.error;
  }
  report.Step(0);
  KO_RETURN_IF_ERROR(FirstFailure(filing.error, stored.Complete()));
  return destination.GoTo(filing.entry).status();
}

}  // namespace ko
