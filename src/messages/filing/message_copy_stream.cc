#include "messages/filing/message_copy_stream.h"

#include <algorithm>
#include <utility>

#include "core/lists/message_entry.h"
#include "core/progress.h"
#include "core/session/session.h"
#include "core/streams/stream_base.h"
#include "messages/header/blind_recipients.h"
#include "messages/header/message_header.h"
#include "messages/sending/reserved_message.h"

namespace ko {
namespace {

constexpr uint32_t kMessageCopyBlockSize = 64 * 1024;

// The entry names the copy as its record does, since filing and deletion search by that.
ApiResult<MessageEntryFields> EntryForCopy(Session& session, const ReservedMessage& copy) {
  KO_ASSIGN_OR_RETURN(const auto record, FindMessageRecord(session.GetPostOffice(), copy.number()));
  MessageEntryFields fields = {.message_number = copy.number(), .unique_id = copy.unique_id()};
  KO_ASSIGN_OR_RETURN(fields.post_office_unique_id, record.Number(FieldTag::kUniqueId));
  return fields;
}

}  // namespace

ApiError CopyStoredBytes(const MessageSource& source, uint32_t start, uint32_t end,
                         StreamBase& destination, ProgressReport* report) {
  KO_ASSIGN_OR_RETURN(const auto stream, source.OpenDataStream());
  Bytes block;
  for (uint32_t offset = start; offset < end; offset += static_cast<uint32_t>(block.size())) {
    block.resize(std::min(end - offset, kMessageCopyBlockSize));
    // The callback may have read from the same archive, and so moved the stream.
    KO_RETURN_IF_ERROR(stream->Seek(source.selector(), offset, SeekOrigin::kStart));
    const Transfer read = stream->Read(block);
    if (!IsOk(read.error) || read.count != block.size()) return ApiError::kFailed;
    KO_RETURN_IF_ERROR(destination.Write(block));
    if (report != nullptr) report->Step(0);
  }
  return ApiError::kOk;
}

MessageCopyStream::MessageCopyStream(RecordBuffer record, MessageSource source)
    : record_(std::move(record)), source_(std::move(source)) {}

ApiResult<MessageCopyStream> MessageCopyStream::Open(MessageHeader& source) {
  KO_ASSIGN_OR_RETURN(RecordBuffer record, source.ReadAsStored());
  if (record.fixed().signature != HeaderSignature::kMessage) return ApiError::kBadHeader;
  KO_RETURN_IF_ERROR(HideBlindRecipients(source.session(), record));
  return MessageCopyStream(std::move(record), *source.source());
}

ApiError MessageCopyStream::FileCopy(Session& session, const CopyTarget& target, uint16_t flags) {
  const uint32_t length = record_.fixed().total_length;
  KO_ASSIGN_OR_RETURN(
      auto copy, ReservedMessage::Reserve(session, length, {{FieldTag::kHolder, target.owner}}));
  record_.fixed().unique_id = copy.unique_id();

  ApiResult<MessageEntryFields> entry = EntryForCopy(session, copy);
  Filing filing = {.error = entry.status()};
  if (IsOk(filing.error)) {
    filing.error = copy.WriteText([this](StreamBase& text) { return WriteText(text); });
  }
  if (IsOk(filing.error)) {
    entry->size = length;
    entry->flags = flags;
    filing = AddMessageEntry(session, target.owner, target.folder, *entry);
  }
  if (!filing.may_be_on_disk) copy.GiveUp(target.owner);
  return filing.entry != 0 ? copy.Complete() : filing.error;
}

// The items and the enclosures keep their positions, so they pass as they are stored.
ApiError MessageCopyStream::WriteText(StreamBase& destination) const {
  const HeaderFixedPart& fixed = record_.fixed();
  KO_RETURN_IF_ERROR(StoreHeaderPart(record_, destination));
  if (!IsOk(CopyStoredBytes(source_, fixed.header_part_length, fixed.recipient_block_offset,
                            destination))) {
    return ApiError::kFailed;
  }
  return StoreRecipientBlock(record_, destination);
}

}  // namespace ko
