#include "directory/links/link_entry_list.h"

#include "core/session/session.h"
#include "directory/entries/chosen_entry.h"
#include "ko/link_attributes.h"

namespace ko {
namespace {

constexpr FieldAttribute kRightsField = {KO_ATTR_RIGHTS, FieldTag::kRightsMask,
                                         FieldForm::kValueOrZero};

}  // namespace

ApiResult<std::unique_ptr<LinkEntryList>> LinkEntryList::Open(Session& session) {
  std::unique_ptr<LinkEntryList> list(
      new LinkEntryList(session, KO_OBJECT_RIGHTS_LINKS, kDirectoryFile));
  KO_RETURN_IF_ERROR(list->Init({LinkKind::kRights, session.PostOfficeId()}));
  return list;
}

ApiResult<AttributeValue> LinkEntryList::GetAttribute(AttributeId id) {
  if (id == KO_ATTR_RIGHTS) return ReadCurrentField(kRightsField);
  if (id == KO_ATTR_LINK_SOURCE) return NumberValue(ReadCurrentNumber(FieldTag::kParent));
  return LinkCursor::GetAttribute(id);
}

ApiError LinkEntryList::SetAttribute(AttributeId id, const AttributeInput& value) {
  if (id != KO_ATTR_RIGHTS) return ApiError::kUnknownAttribute;
  if (!GetSession().IsFullAdministrator()) return ApiError::kNotPermitted;
  return SetCurrentLinkField(kRightsField, value);
}

ApiError LinkEntryList::Create(const NewItem& item) {
  if (!GetSession().IsFullAdministrator()) return ApiError::kNotPermitted;
  KO_ASSIGN_OR_RETURN(DirectoryChange change, DirectoryChange::Begin(GetSession()));
  KO_ASSIGN_OR_RETURN(const DirectoryRecord user,
                      ChosenInPublicDirectory(GetSession(), item.source));
  if (user.kind == EntryKind::kPostOffice) return ApiError::kWrongEntry;
  if (EntryKindLetter(user, entry()) != 'L') return ApiError::kFailed;
  return AddTarget(change, user.id(), {.fields = {{FieldTag::kRightsMask, 0U}}});
}

ApiError LinkEntryList::Destroy() {
  return GetSession().IsFullAdministrator() ? RemoveCurrentLink() : ApiError::kNotPermitted;
}

ApiResult<uint32_t> ReadUserRights(const Session& session, RecordId user) {
  return ReadLinkNumber(session.GetPostOfficeHandle(),
                        {LinkKind::kRights, session.PostOfficeId(), user}, FieldTag::kRightsMask);
}

}  // namespace ko
