#include "directory/links/user_link_list.h"

#include "core/session/session.h"
#include "directory/entries/chosen_entry.h"
#include "ko/link_attributes.h"

namespace ko {
namespace {

constexpr FieldAttribute kPermissionFields[] = {
    {KO_ATTR_DELEGATE_PERMISSION, FieldTag::kUserLinkFlags, FieldForm::kValueOrZero},
    {KO_ATTR_DELEGATE_ADMITTED, FieldTag::kUserLinkFlags, FieldForm::kBit, KO_DELEGATE_ADMITTED},
};

}  // namespace

ApiResult<std::unique_ptr<UserLinkList>> UserLinkList::Open(Session& session) {
  std::unique_ptr<UserLinkList> list(
      new UserLinkList(session, KO_OBJECT_USER_LINKS, kDirectoryFile));
  KO_RETURN_IF_ERROR(list->Init({LinkKind::kUserLink, session.UserEntryId()}));
  return list;
}

ApiResult<AttributeValue> UserLinkList::GetAttribute(AttributeId id) {
  const FieldAttribute* field = FindAttribute(kPermissionFields, id);
  return field != nullptr ? ReadCurrentField(*field) : LinkCursor::GetAttribute(id);
}

ApiError UserLinkList::SetAttribute(AttributeId id, const AttributeInput& value) {
  KO_RETURN_IF_ERROR(CheckOwnLogin());
  const FieldAttribute* field = FindAttribute(kPermissionFields, id);
  return field != nullptr ? SetCurrentLinkField(*field, value) : ApiError::kNotPermitted;
}

ApiError UserLinkList::Create(const NewItem& item) {
  KO_RETURN_IF_ERROR(CheckOwnLogin());
  KO_ASSIGN_OR_RETURN(DirectoryChange change, DirectoryChange::Begin(GetSession()));
  KO_ASSIGN_OR_RETURN(const DirectoryRecord user, ChosenPublicEntry(GetSession(), item.source));
  if (user.kind != EntryKind::kUser || user.id() == entry()) return ApiError::kFailed;
  return AddTarget(change, user.id(),
                   {.fields = {{FieldTag::kUserLinkFlags, KO_DELEGATE_ADMITTED}}});
}

ApiError UserLinkList::Destroy() {
  KO_RETURN_IF_ERROR(CheckOwnLogin());
  return RemoveCurrentLink();
}

// The list may have outlived the login for which it was opened.
ApiError UserLinkList::CheckOwnLogin() const {
  const Session& session = GetSession();
  const bool is_own = entry() != 0 && session.UserEntryId() == entry();
  return is_own && session.OpeningUserId() == 0 ? ApiError::kOk : ApiError::kNotPermitted;
}

ApiResult<std::unique_ptr<UserBackLinkList>> UserBackLinkList::Open(Session& session) {
  std::unique_ptr<UserBackLinkList> list(
      new UserBackLinkList(session, KO_OBJECT_USER_BACK_LINKS, kDirectoryFile));
  KO_RETURN_IF_ERROR(
      list->Init({LinkKind::kUserLink, session.UserEntryId(), LinkDirection::kToEntry}));
  return list;
}

ApiResult<AttributeValue> UserBackLinkList::GetAttribute(AttributeId id) {
  KO_RETURN_IF_ERROR(CheckLogin());
  if (id == KO_ATTR_POST_OFFICE_PATH) return GetSession().GetAttribute(id);
  const FieldAttribute* field = FindAttribute(kPermissionFields, id);
  return field != nullptr ? ReadCurrentField(*field) : LinkCursor::GetAttribute(id);
}

ApiResult<ItemId> UserBackLinkList::Move(Movement movement) {
  KO_RETURN_IF_ERROR(CheckLogin());
  return LinkCursor::Move(movement);
}

ApiResult<ItemId> UserBackLinkList::Match(AttributeId id, const AttributeInput& value,
                                          MatchFlags flags) {
  KO_RETURN_IF_ERROR(CheckLogin());
  return LinkCursor::Match(id, value, flags);
}

ApiResult<uint32_t> UserBackLinkList::Count() {
  KO_RETURN_IF_ERROR(CheckLogin());
  return LinkCursor::Count();
}

ApiError UserBackLinkList::CheckLogin() const {
  return GetSession().UserEntryId() == entry() ? ApiError::kOk : ApiError::kNotPermitted;
}

ApiResult<uint32_t> ReadDelegatePermission(const Session& session, RecordId owner,
                                           RecordId delegate) {
  return ReadLinkNumber(session.GetPostOfficeHandle(), {LinkKind::kUserLink, owner, delegate},
                        FieldTag::kUserLinkFlags);
}

}  // namespace ko
