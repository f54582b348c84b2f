#include "messages/recipients/recipient_entry_list.h"

#include <algorithm>
#include <utility>

#include "core/session/same_post_office.h"
#include "core/session/session.h"
#include "core/values/name_text.h"
#include "ko/message_attributes.h"
#include "messages/recipients/addressing.h"
#include "messages/recipients/recipient_copy.h"
#include "messages/recipients/recipient_list.h"

namespace ko {
namespace {

// To the `Create` of any other list, a source means something else.
bool AddsItselfAsRecipient(const List& source) {
  constexpr ObjectType kTypes[] = {
      KO_OBJECT_DIRECTORY,    KO_OBJECT_PRIVATE_DIRECTORY, KO_OBJECT_PRIVATE_LISTS,
      KO_OBJECT_PUBLIC_LISTS, KO_OBJECT_FOLDERS,           KO_OBJECT_FOLDER_SUMMARY,
      KO_OBJECT_BOARDS,       KO_OBJECT_COMBINED_BOARDS,   KO_OBJECT_OFFERED_BOARDS,
  };
  return std::ranges::find(kTypes, source.GetType()) != std::end(kTypes);
}

}  // namespace

RecipientEntryList::RecipientEntryList(std::shared_ptr<MessageHeader> header, TypeSet mask)
    : HeaderEntryList(std::move(header), KO_OBJECT_RECIPIENTS, mask) {}

ApiResult<std::unique_ptr<RecipientEntryList>> RecipientEntryList::Open(
    std::shared_ptr<MessageHeader> header, TypeSet mask) {
  std::unique_ptr<RecipientEntryList> list(new RecipientEntryList(std::move(header), mask));
  KO_RETURN_IF_ERROR(list->Init());
  return list;
}

ApiError RecipientEntryList::Create(const NewItem& item) {
  if (item.source == nullptr) return ApiError::kFailed;
  return Add(*item.source, item.position, item.name);
}

ApiError RecipientEntryList::Add(List& source, uint32_t kind, std::string_view name) {
  if (source.Current() == kNoItem) return ApiError::kFailed;
  KO_RETURN_IF_ERROR(header().Record());
  KO_ASSIGN_OR_RETURN(const uint32_t count_before, Count());
  KO_RETURN_IF_ERROR(
      header().Change([&](RecordBuffer& /*record*/) { return AddFrom(source, kind, name); }));
  KO_ASSIGN_OR_RETURN(const uint32_t count, Count());
  SetCurrentItem(std::min(count_before + 1, count));
  return ApiError::kOk;
}

ApiError RecipientEntryList::AddFrom(List& source, uint32_t kind, std::string_view name) {
  if (auto* recipients = dynamic_cast<RecipientEntryList*>(&source)) {
    return CopyRecipient(*recipients, *this, kind);
  }
  if (source.GetType() == KO_OBJECT_MEMBERS) return AddMember(source, kind, name);
  return AddsItselfAsRecipient(source) ? source.Create({this, kind, name}) : ApiError::kFailed;
}

// The member's id is looked up in our directory, or in the user's private one.
ApiError RecipientEntryList::AddMember(List& members, uint32_t kind, std::string_view name) {
  Session& session = GetSession();
  KO_ASSIGN_OR_RETURN(const bool own, members.RecordClass() == kDirectoryFile
                                          ? IsSamePostOffice(session, members.GetSession())
                                          : IsOwnMailboxList(session, members));
  if (!own) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(const RecordId member, members.GetNumber(KO_ATTR_CURRENT_ITEM));
  KO_ASSIGN_OR_RETURN(const auto directory,
                      members.RecordClass() == kDirectoryFile
                          ? session.services().OpenDirectoryList(session)
                          : session.services().OpenList(session, SessionList::kPrivateDirectory));
  KO_ASSIGN_OR_RETURN(const ItemId entry, directory->GoTo(member));
  return entry != kNoItem ? directory->Create({this, kind, name}) : ApiError::kFailed;
}

ApiError RecipientEntryList::Destroy() {
  KO_ASSIGN_OR_RETURN(RecordBuffer* const record, header().Record());
  const FieldId entry = CurrentField();
  // A stored message's recipients have had their delivery; its stored record keeps them.
  if (entry == kNoField || header().IsStored()) return ApiError::kFailed;
  header().DeliveryList().RemoveUses(entry);
  record->DeleteGroup(entry);
  return First().status();
}

ApiError RecipientEntryList::ChangeEntryKind(FieldId entry, FieldType new_type) {
  const bool has_delivery = header().DeliveryList().SetKind(entry, new_type);
  const bool remote = !record().RunAfter(entry, FieldType::kLocation).empty();
  return has_delivery || remote ? ApiError::kOk : ApiError::kFailed;
}

ApiResult<ItemId> RecipientEntryList::Match(AttributeId id, const AttributeInput& value,
                                            MatchFlags flags) {
  if (id != KO_ATTR_NAME) return HeaderEntryList::Match(id, value, flags);
  const HeaderText text = Text();
  const std::string name = FormatDisplayName(value.Text());
  SavedPosition saved(*this);
  return saved.StayIfFound(
      FindItem([&] { return text.CompareFieldText(*SeekCurrent(), name, text.CallerCodePage()); }));
}

ApiResult<ItemId> RecipientEntryList::FindRecipient(std::string_view name, std::string_view address,
                                                    MatchFlags flags) {
  const bool by_prefix = (flags & KO_MATCH_PREFIX) != 0;
  const HeaderText text = Text();
  KO_ASSIGN_OR_RETURN(const std::string sought, text.Import(name));
  SavedPosition saved(*this);
  return saved.StayIfFound(FindItem([&]() -> ApiResult<bool> {
    const TaggedField& entry = *SeekCurrent();
    if (!TypeSet(KO_RECIPIENTS_ALL).Contains(entry.type)) return false;
    // An entry without a name stands for anyone at its location.
    if (const std::string_view held = entry.Text(); !held.empty()) {
      KO_ASSIGN_OR_RETURN(const bool named,
                          text.Equal(by_prefix ? held.substr(0, sought.size()) : held, sought));
      if (!named) return false;
    }
    if (by_prefix && address.empty()) return true;
    return IsLocatedAt(GetSession(), record(), entry.id, address);
  }));
}

ApiResult<AttributeValue> RecipientEntryList::GetAttribute(AttributeId id) {
  if (id == KO_ATTR_DISPLAY_TEXT) return TextValue(DisplayText());
  if (id != KO_ATTR_LAST_LOCATION) return HeaderEntryList::GetAttribute(id);
  const FieldSpan locations = record().RunAfter(CurrentField(), FieldType::kLocation);
  if (locations.empty()) return ApiError::kFailed;
  const HeaderText text = Text();
  return TextValue(text.GetFieldText(locations.back(), text.CallerCodePage()));
}

ApiResult<std::string> RecipientEntryList::DisplayText() {
  KO_ASSIGN_OR_RETURN(std::string display, GetText(KO_ATTR_NAME));
  if (const std::string comment = GetText(KO_ATTR_NAME_COMMENT).value_or({}); !comment.empty()) {
    display += " (" + comment + ")";
  }
  if (const std::string location = GetText(KO_ATTR_LOCATION).value_or({}); !location.empty()) {
    KO_ASSIGN_OR_RETURN(const std::string at, GetSession().Text().LoadStringInCodePage(
                                                  StringId::kAt, Text().CallerCodePage()));
    display += at + location;
  }
  return display;
}

ApiError RecipientEntryList::SetAttribute(AttributeId id, const AttributeInput& value) {
  if (id != KO_ATTR_RECIPIENT_DONE && id != KO_ATTR_RECIPIENT_PENDING) {
    return HeaderEntryList::SetAttribute(id, value);
  }
  const bool done = (value.Number16() != 0) == (id == KO_ATTR_RECIPIENT_DONE);
  return done ? CompleteMarker() : ApiError::kFailed;
}

ApiError RecipientEntryList::CompleteMarker() {
  const FieldId entry = CurrentField();
  if (entry == kNoField) return ApiError::kFailed;
  const TaggedField* marker = record().FindInGroup(FieldType::kPendingMarker, entry);
  if (marker == nullptr) return ApiError::kOk;
  return header().SetFlagTag(marker->id, FieldType::kDoneMarker);
}

}  // namespace ko
