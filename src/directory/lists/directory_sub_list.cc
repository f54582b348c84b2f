/*
 * Presents the mailing lists of one file as a list that can be read, edited, extended and expanded
 * into a message. The record class tells public lists from personal ones, and it decides which
 * rights are asked for and which helper does the writing. Any id may be current, so methods that
 * change or expand a list first go through `OpenCurrentList`, which refuses entries of another
 * kind. `Create` has two meanings, chosen by whether a source is given.
 */
#include "directory/lists/directory_sub_list.h"

#include "core/session/session.h"
#include "directory/directory_operations.h"
#include "directory/entries/entry_texts.h"
#include "directory/entries/private_copies.h"
#include "directory/entry_editing.h"
#include "directory/lists/list_expansion.h"
#include "directory/lists/member_list.h"
#include "messages/recipients/recipient_entry_list.h"

namespace ko {
namespace {

// All but the size can be set.
constexpr FieldAttribute kMailingListTexts[] = {
    {KO_ATTR_NAME, FieldTag::kName},
    {KO_ATTR_NAME_SIZE, FieldTag::kName, FieldForm::kSize},
    {KO_ATTR_COMMENTS, FieldTag::kComments},
    {KO_ATTR_UNICODE_NAME, FieldTag::kWideName},
    {KO_ATTR_UNICODE_ALTERNATE_NAME, FieldTag::kWideAlternateName},
    {KO_ATTR_UNICODE_COMMENTS, FieldTag::kWideComments},
};

// Opens a member list with this list as its parent, so the owner is whatever entry is current. The
// count is taken anew on each call.
ApiResult<uint32_t> CountMembers(List& lists) {
  KO_ASSIGN_OR_RETURN(const auto members, MemberList::Open(lists));
  return members->Count();
}

}  // namespace

ApiResult<std::unique_ptr<DirectorySubList>> DirectorySubList::Open(Session& session) {
  std::unique_ptr<DirectorySubList> list(
      new DirectorySubList(session, KO_OBJECT_PRIVATE_LISTS, session.MailboxFileId()));
  KO_RETURN_IF_ERROR(list->Init());
  return list;
}

ApiError DirectorySubList::Init() {
  // The index key begins with the kind of the entry, so the prefix confines the list to mailing
  // lists. Names are looked up in the key part behind it.
  return RecordList::Init({.index = kEntriesByKind,
                           .prefix = KeyStartsWith({static_cast<uint32_t>(EntryKind::kList)}),
                           .names = NameLookup{.key_part = 1}});
}

ApiResult<DirectoryRecord> DirectorySubList::OpenCurrentList() const {
  KO_ASSIGN_OR_RETURN(DirectoryRecord list,
                      DirectoryRecord::Open(GetPostOfficeHandle(), CurrentRecordReference()));
  if (list.kind != EntryKind::kList) return ApiError::kFailed;
  return list;
}

ApiResult<AttributeValue> DirectorySubList::GetAttribute(AttributeId id) {
  if (Current() == kNoItem) return ApiError::kFailed;
  if (const auto* text = FindAttribute(kMailingListTexts, id)) return ReadCurrentField(*text);
  if (id == KO_ATTR_ENTRY_STATUS) return AttributeValue::Number(0);
  if (id == KO_ATTR_MEMBER_COUNT) return NumberValue(CountMembers(*this));
  // For a personal list the property is not handled here and the request goes on to the base
  // class.
  if (id == KO_ATTR_LIST_PROPERTY && is_public()) return ReadCurrentField(kListPropertyField);
  return RecordList::GetAttribute(id);
}

ApiError DirectorySubList::SetAttribute(AttributeId id, const AttributeInput& value) {
  const bool is_property = id == KO_ATTR_LIST_PROPERTY && is_public();
  // The size is in the table only so that it can be read, hence the exception.
  const bool is_text = FindAttribute(kMailingListTexts, id) != nullptr && id != KO_ATTR_NAME_SIZE;
  // This comes before the check of rights, so an attribute that cannot be set answers `kFailed`
  // even to a user without the right.
  if (Current() == kNoItem || !(is_property || is_text)) return ApiError::kFailed;
  if (is_public() &&
      !GetSession().HasRight(is_property ? KO_RIGHT_PROPERTY_FLAGS : KO_RIGHT_LISTS)) {
    return ApiError::kNotPermitted;
  }
  return ChangeDirectory(GetSession(), RecordClass(), [&](DirectoryChange& change) -> ApiError {
    // The kind is checked inside the change and before the first write, so an id that is not a
    // mailing list leaves its record untouched.
    KO_RETURN_IF_ERROR(OpenCurrentList());
    // The name of a personal list is shown as it is stored, so a "#" in it is no mark.
    if (id == KO_ATTR_NAME && !is_public())
      return RenameMirrorEntry(change, Current(), 0, value.Text());
    return EditEntry(change, Current(), id, value);
  });
}

ApiError DirectorySubList::Create(const NewItem& item) {
  if (item.source == nullptr) {
    // The count is dropped before the attempt; should that fail, the cost is one recount.
    SetCachedCount(std::nullopt);
    // For a public list "#News" and "News" both store "News", since the mark is added on reading.
    return CreateMailingList(*this, is_public() ? WithoutListMark(item.name) : item.name);
  }
  auto* const recipients = dynamic_cast<RecipientEntryList*>(item.source);
  if (recipients == nullptr) return ApiError::kFailed;
  // The whole expansion is one change of the header and its error is handed to that change, so
  // members must not be added outside it. The position of the new item carries the recipient kind.
  // The call is virtual, which is how public lists take their own path.
  return recipients->header().Change(
      [&](RecordBuffer& /*record*/) { return AddAsRecipient(*recipients, item.position); });
}

ApiError DirectorySubList::AddAsRecipient(RecipientEntryList& recipients, uint32_t kind) {
  KO_ASSIGN_OR_RETURN(const DirectoryRecord list, OpenCurrentList());
  return NameListMembers(GetSession(), list, recipients, kind);
}

ApiError DirectorySubList::Destroy() {
  KO_ASSIGN_OR_RETURN(const DirectoryRecord list, OpenCurrentList());
  SetCachedCount(std::nullopt);
  // The list was opened above, so an entry of another kind is refused before either deletion is
  // tried.
  return is_public() ? DestroyPublicEntry(GetSession(), list, LocatedEntries::kKeep)
                     : DeletePrivateEntry(GetSession(), list.record.reference());
}

}  // namespace ko
