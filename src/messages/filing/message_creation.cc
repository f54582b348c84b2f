#include "messages/filing/message_creation.h"

#include <memory>
#include <string>

#include "core/session/forced_code_page.h"
#include "ko/list_calls.h"
#include "ko/message_attributes.h"
#include "ko/message_calls.h"
#include "messages/enclosures/enclosed_message_list.h"
#include "messages/filing/message_filing.h"
#include "messages/header_items.h"
#include "messages/items/item_entry_list.h"
#include "messages/message.h"
#include "messages/recipients/recipient_entry_list.h"

namespace ko {
namespace {

using SharedHeader = std::shared_ptr<MessageHeader>;

// Any mode but 0 lets an item share its bytes with the original.
constexpr uint32_t kCopyAllowingShare = 1;

// Goes on after a failure, and answers the first. It counts, because the two may be one message.
template <typename CopyCurrent>
ApiError CopyEachEntry(List& source, CopyCurrent copy) {
  KO_ASSIGN_OR_RETURN(const uint32_t count, source.Count());
  ApiError first_failure = ApiError::kOk;
  for (uint32_t done = 0; done < count; ++done) {
    KO_RETURN_IF_ERROR(done == 0 ? source.First() : source.Next());
    first_failure = FirstFailure(first_failure, copy());
  }
  return first_failure;
}

template <typename EntryList>
ApiError CopyEntries(const SharedHeader& source, const SharedHeader& target) {
  KO_ASSIGN_OR_RETURN(const auto from, EntryList::Open(source));
  KO_ASSIGN_OR_RETURN(const auto to, EntryList::Open(target));
  return CopyEachEntry(*from, [&] { return to->Create({from.get(), kCopyAllowingShare}); });
}

ApiError CopyRecipients(const SharedHeader& source, const SharedHeader& target) {
  constexpr TypeSet kNames(KO_RECIPIENTS_WITH_MENTIONS);
  KO_ASSIGN_OR_RETURN(const auto from,
                      RecipientEntryList::Open(source, kNames | TypeSet(KO_RECIPIENTS_PLACES)));
  KO_ASSIGN_OR_RETURN(const auto to, RecipientEntryList::Open(target, kNames));
  return CopyEachEntry(*from, [&] {
    const ApiError error = CopyCurrentRecipient(*from, *to);
    return error == ApiError::kDuplicate ? ApiError::kOk : error;
  });
}

// His name and his locations, or nothing.
ApiError CopySender(MessageHeader& source, MessageHeader& target) {
  KO_ASSIGN_OR_RETURN(const RecordBuffer* const loaded, source.Record());
  const RecordBuffer record = *loaded;  // The two may be one header.
  const TaggedField* const sender = record.FindField(FieldType::kSender);
  if (sender == nullptr) return ApiError::kFailed;
  const auto copy = [&](AttributeId id, const TaggedField& field) -> ApiError {
    KO_ASSIGN_OR_RETURN(
        const std::string text,
        HeaderText(source.session(), record).GetFieldText(field, target.session().CodePage()));
    return SetHeaderAttribute(target, id, text);
  };
  return target.Change([&](RecordBuffer& /*record*/) -> ApiError {
    KO_RETURN_IF_ERROR(copy(KO_ATTR_SENDER, *sender));
    for (const TaggedField& location : record.RunAfter(sender->id, FieldType::kLocation)) {
      KO_RETURN_IF_ERROR(copy(KO_ATTR_LOCATION, location));
    }
    return ApiError::kOk;
  });
}

struct MessagePart {
  uint32_t bits;
  ApiError (*copy)(const SharedHeader& source, const SharedHeader& target);
};

constexpr MessagePart kMessageParts[] = {
    {KO_PART_ITEMS, CopyEntries<ItemEntryList>},
    {KO_PART_ENCLOSURES, CopyEntries<EnclosedMessageList>},
    {KO_PART_RECIPIENTS, CopyRecipients},
};

ApiError CopyParts(Message& source, Message& target, uint32_t parts) {
  KO_ASSIGN_OR_RETURN(const auto from, source.HeaderBuffer());
  KO_ASSIGN_OR_RETURN(const auto to, target.HeaderBuffer());
  const ForcedCodePage forced(target.GetSession());
  if (parts == KO_PART_SENDER) return CopySender(*from, *to);
  ApiError first_failure = ApiError::kOk;
  for (const MessagePart& part : kMessageParts) {
    if ((parts & part.bits) != 0) first_failure = FirstFailure(first_failure, part.copy(from, to));
  }
  return first_failure;
}

uint32_t UnmarkedKind(uint32_t kind) {
  switch (kind) {
    case KO_RECIPIENT_TO_MARKED:
      return KO_RECIPIENT_TO;
    case KO_RECIPIENT_CC_MARKED:
      return KO_RECIPIENT_CC;
    case KO_RECIPIENT_BLIND_MARKED:
      return KO_RECIPIENT_BLIND;
    default:
      return kind;
  }
}

}  // namespace

ApiError CreateFromMessage(Message& target, const NewItem& item) {
  auto* const source = dynamic_cast<Message*>(item.source);
  if (source == nullptr) return ApiError::kFailed;
  if (item.position == KO_POSITION_COPY) return FileMessage(target, *source, FilingMode::kCopy);
  if (item.position == KO_POSITION_MOVE) return FileMessage(target, *source, FilingMode::kMove);
  return CopyParts(*source, target, item.position);
}

ApiError CopyCurrentRecipient(RecipientEntryList& source, RecipientEntryList& target) {
  KO_ASSIGN_OR_RETURN(const uint32_t kind, source.GetNumber(KO_ATTR_ENTRY_TYPE));
  return target.Add(source, UnmarkedKind(kind));
}

}  // namespace ko
