#include "directory/links/link_cursor.h"

#include <string>

#include "core/values/name_text.h"
#include "directory/entries/entry_name_match.h"

namespace ko {
namespace {

// After the entry and the kind, the key of a link holds the name of its other end.
constexpr NameLookup kLinkNames = {
    .key_part = 2, .names_in_parts = true, .tries_swapped_parts = true};

}  // namespace

ApiError LinkCursor::Init(const LinkQuery& query) {
  kind_ = query.kind;
  entry_ = query.entry;
  direction_ = query.direction;
  if (kind_ == LinkKind::kSettings) {
    return RecordList::Init({.index = kSettingsLinks, .prefix = KeyStartsWith({entry_})});
  }
  return RecordList::Init({.index = is_from_entry() ? kLinksBySource : kLinksByTarget,
                           .prefix = KeyStartsWith({entry_, static_cast<uint32_t>(kind_)}),
                           .filter = query.filter,
                           .names = kLinkNames});
}

ApiResult<AttributeValue> LinkCursor::GetAttribute(AttributeId id) {
  const FieldTag name_field = is_from_entry() ? FieldTag::kTargetName : FieldTag::kSourceName;
  switch (id) {
    case KO_ATTR_CURRENT_ITEM:
      return NumberValue(
          ReadCurrentNumber(is_from_entry() ? FieldTag::kTarget : FieldTag::kParent));
    case KO_ATTR_NAME:
    case KO_ATTR_DISPLAY_NAME: {
      KO_ASSIGN_OR_RETURN(const std::string name, ReadCurrentString(name_field));
      return AttributeValue::Text(id == KO_ATTR_NAME ? JoinPairLastFirst(name)
                                                     : JoinPairFirstLast(name));
    }
    case KO_ATTR_NAME_SIZE: {
      // With room for the blank after the comma, whether or not the name has two parts.
      KO_ASSIGN_OR_RETURN(const RecordCursor link, OpenCurrentRecord());
      KO_ASSIGN_OR_RETURN(const uint32_t stored_size, GetFieldSize(link, name_field));
      return AttributeValue::Number(stored_size + 1);
    }
    default:
      return RecordList::GetAttribute(id);
  }
}

ValueType LinkCursor::ValueTypeOf(AttributeId id) const {
  return id == KO_ATTR_CURRENT_ITEM ? ValueType::kNumber32 : RecordList::ValueTypeOf(id);
}

ApiResult<ItemId> LinkCursor::Match(AttributeId id, const AttributeInput& value, MatchFlags flags) {
  return id == KO_ATTR_NAME ? MatchEntryName(*this, value.Text(), flags)
                            : RecordList::Match(id, value, flags);
}

ApiResult<LinkRecord> LinkCursor::OpenCurrentLink() const {
  KO_ASSIGN_OR_RETURN(const LinkRecord link,
                      LinkRecord::Open(GetPostOfficeHandle(), CurrentRecordReference()));
  const RecordId near_end = is_from_entry() ? link.source : link.target;
  if (link.kind != kind_ || near_end != entry_) return ApiError::kFailed;
  return link;
}

ApiError LinkCursor::AddTarget(DirectoryChange& change, RecordId target,
                               const LinkDetails& details) {
  const Link link = {kind_, entry_, target};
  KO_ASSIGN_OR_RETURN(const auto existing, FindLink(change.store(), change.file(), link));
  if (existing) return ApiError::kDuplicate;
  KO_ASSIGN_OR_RETURN(const RecordId id, CreateLinkRecord(change, link, details));
  return CommitNewLink(change, id);
}

ApiError LinkCursor::CommitNewLink(DirectoryChange& change, RecordId link) {
  SetCachedCount(std::nullopt);
  const ApiError outcome = change.Commit();
  if (change.committed()) SetCurrent(link);
  return outcome;
}

ApiError LinkCursor::SetCurrentLinkField(const FieldAttribute& attribute,
                                         const AttributeInput& value) {
  return ChangeCurrentRecord([&](RecordCursor& link) -> ApiError {
    KO_RETURN_IF_ERROR(OpenCurrentLink());
    return WriteFieldAttribute(link, attribute, value);
  });
}

ApiError LinkCursor::RemoveCurrentLink() {
  KO_ASSIGN_OR_RETURN(DirectoryChange change, DirectoryChange::Begin(GetSession(), RecordClass()));
  KO_ASSIGN_OR_RETURN(const LinkRecord link, OpenCurrentLink());
  KO_RETURN_IF_ERROR(RemoveLink(change, link));
  SetCachedCount(std::nullopt);
  return change.Commit();
}

}  // namespace ko
