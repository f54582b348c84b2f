#include "messages/folders/folder_list.h"

#include <algorithm>

#include "core/lists/folder_totals.h"
#include "core/session/session.h"
#include "ko/folder_attributes.h"
#include "ko/message_attributes.h"
#include "messages/folders/folder_attributes.h"
#include "messages/folders/folder_copy.h"
#include "messages/folders/folder_deletion.h"
#include "messages/folders/folder_tree.h"
#include "messages/recipients/addressing.h"
#include "messages/recipients/recipient_entry_list.h"

namespace ko {
namespace {

constexpr FieldAttribute kFolderMarkField = {KO_ATTR_FOLDER_MARK, FieldTag::kRecordFlags,
                                             FieldForm::kBit, kMarkedFolderFlag};

constexpr FieldAttribute kFolderTexts[] = {
    {KO_ATTR_UNICODE_NAME, FieldTag::kWideName, FieldForm::kValueOrZero},
    {KO_ATTR_UNICODE_ALTERNATE_NAME, FieldTag::kWideAlternateName, FieldForm::kValueOrZero},
    {KO_ATTR_UNICODE_COMMENTS, FieldTag::kWideComments, FieldForm::kValueOrZero},
};

// What a list of the top folders may fetch back from among the user's own: by id, or by name.
constexpr RecordId kFoldersThatReturn[] = {kMessageLogFolder, kDraftsFolder, kTrashFolder,
                                           kStationeryFolder};
constexpr std::string_view kSearchRootName = "SearchRoot";

template <typename Ids>
bool IsAmong(const Ids& folders, RecordId folder) {
  return std::ranges::find(folders, folder) != std::end(folders);
}

struct Namesake {
  RecordId id = 0;
  uint32_t flags = 0;
};

// All zero when that parent has no child of the name.
ApiResult<Namesake> FindNamesake(const FolderList& list, RecordId parent, std::string_view name) {
  PostOfficeHandle& post_office = list.GetPostOfficeHandle();
  Namesake found;
  KO_ASSIGN_OR_RETURN(found.id, FindChildFolder(post_office, {list.RecordClass(), parent}, name));
  if (found.id == 0) return found;
  KO_ASSIGN_OR_RETURN(found.flags, ReadRecordNumber(post_office, {list.RecordClass(), found.id},
                                                    FieldTag::kRecordFlags));
  return found;
}

// The name of any top folder, or of a system folder that has gone among the user's own.
ApiResult<bool> IsSystemFolderName(const FolderList& list, std::string_view name) {
  KO_ASSIGN_OR_RETURN(const Namesake top, FindNamesake(list, kRootFolder, name));
  KO_ASSIGN_OR_RETURN(const Namesake own, FindNamesake(list, kUserFoldersRoot, name));
  return top.id != 0 || (own.flags & kSystemFolderFlag) != 0;
}

ApiError CheckNameIsNotReserved(const FolderList& list, std::string_view name) {
  KO_ASSIGN_OR_RETURN(const bool reserved, IsSystemFolderName(list, name));
  return reserved ? ApiError::kNotPermitted : ApiError::kOk;
}

ApiError WriteFolderText(RecordCursor& folder, FieldTag tag, std::string_view text) {
  KO_RETURN_IF_ERROR(text.empty() ? DeleteField(folder, tag) : WriteTextField(folder, tag, text));
  return StampChangeNumber(folder);
}

}  // namespace

FolderList::FolderList(Session& session)
    : RecordList(session, KO_OBJECT_FOLDERS, session.MailboxFileId()) {}

ApiError FolderList::InitChildren(RecordId parent) {
  parent_ = parent;
  return Init({.index = kFoldersByParent,
               .prefix = KeyStartsWith({parent}),
               .names = NameLookup{.key_part = kFolderNameKeyPart}});
}

ApiError FolderList::InitSingle(RecordId folder) {
  const auto record = OpenFolderRecord(GetPostOfficeHandle(), {RecordClass(), folder});
  if (record.status() == ApiError::kFailed) return ApiError::kOk;
  KO_RETURN_IF_ERROR(record);
  KO_ASSIGN_OR_RETURN(parent_, record->NumberOr(FieldTag::kParent, 0));
  SetCurrent(folder);
  return ApiError::kOk;
}

ApiResult<AttributeValue> FolderList::GetAttribute(AttributeId id) {
  if (const auto* text = FindAttribute(kFolderTexts, id)) return ReadCurrentField(*text);
  switch (id) {
    case KO_ATTR_FOLDER_MARK:
      return ReadCurrentField(kFolderMarkField);
    case KO_ATTR_FOLDER_ID:
      return NumberValue(ReadCurrentNumber(FieldTag::kParent));
    case KO_ATTR_TOTAL_MESSAGE_COUNT:
      return ReadFieldOfParent(FieldTag::kSubtreeCount);
    case KO_ATTR_TOTAL_UNREAD_COUNT:
      return ReadFieldOfParent(FieldTag::kSubtreeUnreadCount);
    default:
      return GetFolderAttribute(*this, id);
  }
}

ApiResult<AttributeValue> FolderList::ReadFieldOfParent(FieldTag tag) const {
  KO_ASSIGN_OR_RETURN(const RecordId parent, ReadCurrentNumber(FieldTag::kParent));
  return NumberValue(ReadRecordNumber(GetPostOfficeHandle(), {RecordClass(), parent}, tag));
}

ApiError FolderList::SetAttribute(AttributeId id, const AttributeInput& value) {
  if (Current() == kNoItem) return ApiError::kFailed;
  const auto change = [this](const auto& write) {
    return ChangeFolder(GetPostOfficeHandle(), CurrentRecordReference(), write);
  };
  if (const auto* text = FindAttribute(kFolderTexts, id)) {
    return change(
        [&](RecordCursor& folder) { return WriteFolderText(folder, text->tag, value.Text()); });
  }
  switch (id) {
    case KO_ATTR_NAME:
      return change([&](RecordCursor& folder) { return Rename(folder, value.Text()); });
    case KO_ATTR_FOLDER_MARK:
      return change([&](RecordCursor& folder) {
        return WriteFieldAttribute(folder, kFolderMarkField, value);
      });
    case KO_ATTR_BOOKMARK:
      return SetFolderBookmark(*this, value.Number());
    default:
      return RecordList::SetAttribute(id, value);
  }
}

ApiError FolderList::Rename(RecordCursor& folder, std::string_view name) {
  KO_RETURN_IF_ERROR(CheckRename(folder, name));
  // Not this list's parent: the folder may have been moved since the list reached it.
  KO_ASSIGN_OR_RETURN(const RecordId parent, folder.Number(FieldTag::kParent));
  KO_RETURN_IF_ERROR(CheckNameIsFree(GetPostOfficeHandle(), {RecordClass(), parent}, name));
  KO_RETURN_IF_ERROR(WriteTextField(folder, FieldTag::kFolderName, name));
  return StampChangeNumber(folder);
}

ApiError FolderList::Create(const NewItem& item) {
  if (item.source == nullptr) return CreateFolder(item.name);
  if (auto* recipients = dynamic_cast<RecipientEntryList*>(item.source)) {
    return AddFolderRecipient(recipients->header(), *this);
  }
  auto* folders = dynamic_cast<FolderList*>(item.source);
  return folders != nullptr ? CopyTree(*this, *folders, item.position) : ApiError::kFailed;
}

ApiError FolderList::CreateFolder(std::string_view name) {
  PostOfficeHandle& post_office = GetPostOfficeHandle();
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(post_office, RecordClass()));
  KO_RETURN_IF_ERROR(CheckNameIsFree(post_office, Parent(), name));
  KO_ASSIGN_OR_RETURN(RecordId folder, FolderToTakeOver(name));
  if (folder != 0) {
    KO_RETURN_IF_ERROR(MoveFolder(post_office, {RecordClass(), folder}, parent_));
  } else {
    KO_ASSIGN_OR_RETURN(folder, AddFolder(GetSession(), Parent(), name));
  }
  KO_RETURN_IF_ERROR(change.Commit());
  SetCurrent(folder);
  return ApiError::kOk;
}

ApiResult<std::unique_ptr<FolderChildList>> FolderChildList::Open(Session& session,
                                                                  RecordId parent) {
  std::unique_ptr<FolderChildList> list(new FolderChildList(session));
  KO_RETURN_IF_ERROR(list->InitChildren(parent));
  return list;
}

ApiResult<std::unique_ptr<FolderChildList>> FolderChildList::OpenSingle(Session& session,
                                                                        RecordId folder) {
  std::unique_ptr<FolderChildList> list(new FolderChildList(session));
  KO_RETURN_IF_ERROR(list->InitSingle(folder));
  return list;
}

ApiError FolderChildList::Destroy() { return DeleteFolder(GetSession(), CurrentRecordReference()); }

ApiError FolderChildList::CheckRename(const RecordCursor& folder, std::string_view name) {
  if ((folder.flags() & kSystemFolderFlag) != 0) return ApiError::kNotPermitted;
  return CheckNameIsNotReserved(*this, name);
}

ApiResult<RecordId> FolderChildList::FolderToTakeOver(std::string_view name) {
  if (!GetSession().preferences().folder_name_check_off) {
    KO_RETURN_IF_ERROR(CheckNameIsNotReserved(*this, name));
    return 0U;
  }
  if (ParentId() != kRootFolder && ParentId() != kUserFoldersRoot) return 0U;
  KO_ASSIGN_OR_RETURN(const Namesake top, FindNamesake(*this, kRootFolder, name));
  const bool may_leave = IsMovableSystemFolder(top.flags) && !IsAmong(kEssentialFolders, top.id);
  if (top.id != 0 && !may_leave) return ApiError::kDuplicate;
  return top.id;
}

ApiResult<std::unique_ptr<TopFolderList>> TopFolderList::Open(Session& session, RecordId parent) {
  std::unique_ptr<TopFolderList> list(new TopFolderList(session));
  KO_RETURN_IF_ERROR(list->InitChildren(parent));
  return list;
}

ApiError TopFolderList::CheckRename(const RecordCursor& /*folder*/, std::string_view /*name*/) {
  return ApiError::kNotPermitted;
}

ApiResult<RecordId> TopFolderList::FolderToTakeOver(std::string_view name) {
  KO_ASSIGN_OR_RETURN(const Namesake own, FindNamesake(*this, kUserFoldersRoot, name));
  const bool may_return = (own.flags & kMovableFolderFlag) != 0 &&
                          (IsAmong(kFoldersThatReturn, own.id) || name == kSearchRootName);
  if (own.id != 0 && !may_return) return ApiError::kDuplicate;
  return own.id;
}

}  // namespace ko
