#include "core/lists/record_list.h"

#include "core/session/session.h"
#include "postoffice/entry_kinds.h"
#include "postoffice/login/user_names.h"
#include "store/records/containers.h"

namespace ko {
namespace {

Result<RecordReference> MoveCursor(IndexHandle& cursor, Movement movement) {
  switch (movement) {
    case Movement::kFirst:
      return cursor.FirstKey();
    case Movement::kLast:
      return cursor.LastKey();
    case Movement::kNext:
      return cursor.NextKey();
    case Movement::kPrev:
      break;
  }
  return cursor.PrevKey();
}

ApiResult<ItemId> ItemOf(const Result<RecordReference>& reached) {
  KO_ASSIGN_OR_RETURN(const auto record, IfFound(reached));
  return record ? record->id : kNoItem;
}

SearchKeys NameTerms(uint16_t part, std::string_view name, MatchMode mode) {
  return {SearchKey::Text(part, AsBytes(WithTerminator(name, kSessionCodePage)), mode)};
}

}  // namespace

ApiResult<std::unique_ptr<RecordList>> RecordList::Open(Session& session, StoreFileId file,
                                                        const RecordQuery& query) {
  std::unique_ptr<RecordList> list(new RecordList(session, KO_OBJECT_WORK_LIST, file));
  KO_RETURN_IF_ERROR(list->Init(query));
  return list;
}

ApiError RecordList::Init(const RecordQuery& query) {
  const auto open = [&](RecordId index) {
    return OpenFilteredIndex(GetPostOfficeHandle(), {RecordClass(), index}, query.prefix,
                             query.filter);
  };
  KO_ASSIGN_OR_RETURN(cursor1_, open(query.index));
  if (query.second_index != 0) {
    KO_ASSIGN_OR_RETURN(cursor2_, open(query.second_index));
  }
  if (query.third_index != 0) {
    KO_ASSIGN_OR_RETURN(cursor3_, open(query.third_index));
  }
  names_ = query.names;
  return ApiError::kOk;
}

ApiResult<ItemId> RecordList::Move(Movement movement) {
  if (!cursor1_) return ApiError::kFailed;
  const bool is_step = movement == Onward(movement);
  if (is_step && needs_reseek_) {
    if (Current() == kNoItem) return kNoItem;
    KO_ASSIGN_OR_RETURN(const bool found, Reseek());
    // A record that has left the index has no place to step from, unless the cursor remembers it.
    if (!found && under_cursor_ != Current()) return SetCurrent(kNoItem);
  }
  KO_ASSIGN_OR_RETURN(const ItemId item, ItemOf(MoveCursor(WalkedCursor(), movement)));
  if (item == kNoItem) return is_step ? kNoItem : SetCurrent(kNoItem);
  under_cursor_ = item;
  needs_reseek_ = false;
  return SetCurrentItem(item);
}

ItemId RecordList::SetCurrent(ItemId item) {
  if (item != Current()) needs_reseek_ = true;
  return SetCurrentItem(item);
}

// Puts the walked cursor on the current record, if the list holds that.
ApiResult<bool> RecordList::Reseek() {
  if (Current() == kNoItem) return false;
  const Status status = WalkedCursor().SeekRecordKey(Current());
  if (status == Status::kKeyNotFound || status == Status::kNoSuchRecord) return false;
  KO_RETURN_IF_ERROR(status);
  under_cursor_ = Current();
  needs_reseek_ = false;
  return true;
}

ApiResult<uint32_t> RecordList::Count() {
  if (!cursor1_) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(const uint32_t count, cursor1_->CountKeys());
  SetCachedCount(count);
  return count;
}

ApiResult<bool> RecordList::Refresh() {
  KO_RETURN_IF_ERROR(Invalidate(RecordClass()));
  return true;
}

ApiError RecordList::Invalidate(StoreFileId file) {
  SetCachedCount(std::nullopt);
  cached_record_ = kNoItem;
  needs_reseek_ = true;
  if (file.is_null()) return ApiError::kOk;
  KO_RETURN_IF_ERROR(RefreshStoreFile(GetPostOfficeHandle(), file));
  return file == kDirectoryFile ? GetSession().DirectoryChanged() : ApiError::kOk;
}

ApiResult<ItemId> RecordList::Match(AttributeId id, const AttributeInput& value, MatchFlags flags) {
  if (id == KO_ATTR_CURRENT_ITEM) return GoTo(value.Number());
  if (!cursor1_) return SetCurrent(kNoItem);
  const bool by_name = id == KO_ATTR_NAME && names_;
  if (!by_name && id != KO_ATTR_RECORD_ID) return List::Match(id, value, flags);

  const ItemId before = Current();
  ApiResult<ItemId> found =
      by_name ? MatchName(value.Text(), flags) : MatchRecordId(value.Number());
  if (found.value_or(kNoItem) == kNoItem) SetCurrent(before);
  return found;
}

ApiResult<ItemId> RecordList::MatchRecordId(RecordId id) {
  SetCurrent(id);
  KO_ASSIGN_OR_RETURN(const bool found, Reseek());
  return found ? id : kNoItem;
}

ApiResult<ItemId> RecordList::MatchName(std::string_view name, MatchFlags flags) {
  if ((flags & KO_MATCH_NEAREST) != 0) name = WithoutListMark(name);
  const bool at_or_above = (flags & (KO_MATCH_PREFIX | KO_MATCH_NEAREST)) != 0;
  const SearchKeys terms =
      NameTerms(names_->key_part, name, at_or_above ? MatchMode::kAtOrAbove : MatchMode::kEqual);
  KO_ASSIGN_OR_RETURN(const ItemId found, EndLookup(cursor1_->FindKey(terms)));
  if (SetCurrent(found) == kNoItem || (flags & (KO_MATCH_EXACT | KO_MATCH_NEAREST)) != 0) {
    return found;
  }
  KO_ASSIGN_OR_RETURN(const bool confirmed, CurrentNameBeginsWith(name));
  return confirmed ? found : kNoItem;
}

// Compares the name as the list shows it, brought back into the form that the index has.
ApiResult<bool> RecordList::CurrentNameBeginsWith(std::string_view start) {
  const ApiResult<std::string> shown = GetText(KO_ATTR_NAME);
  if (!shown.ok()) return false;
  std::string name(ShowsListMark() ? WithoutListMark(*shown) : *shown);
  if (names_->names_in_parts) name = NormalizeUserName(name);
  return GetSession().Text().BeginsWith(name, start, kSessionCodePage);
}

bool RecordList::ShowsListMark() {
  if (GetType() == KO_OBJECT_BOARDS || GetType() == KO_OBJECT_PUBLIC_LISTS) return true;
  if (GetType() != KO_OBJECT_DIRECTORY) return false;
  const auto kind = static_cast<EntryKind>(ReadCurrentNumber(FieldTag::kEntryKind).value_or(0));
  return kind == EntryKind::kBoard || kind == EntryKind::kList;
}

ApiResult<ItemId> RecordList::LocateName(std::string_view name, NameForm form) {
  if (!cursor1_ || !names_) return ApiError::kFailed;
  const bool may_swap = names_->tries_swapped_parts && form == NameForm::kEitherWayRound;
  if (may_swap && names_->key_part == 0) {
    return EndLookup(FindDirectoryName(*cursor1_, cursor2_ ? &*cursor2_ : nullptr, name));
  }
  KO_ASSIGN_OR_RETURN(
      const ItemId found,
      EndLookup(cursor1_->FindKey(NameTerms(names_->key_part, name, MatchMode::kEqual))));
  if (found != kNoItem || !may_swap) return found;
  return EndLookup(FindSwappedName(*cursor1_, names_->key_part, name));
}

ApiResult<ItemId> RecordList::FindInWalkOrder(const SearchKeys& terms) {
  if (!cursor1_) return ApiError::kFailed;
  return EndLookup(WalkedCursor().FindKey(terms));
}

// A lookup that finds something may have taken the walked cursor there.
ApiResult<ItemId> RecordList::EndLookup(const Result<RecordReference>& found) {
  if (found.ok()) {
    under_cursor_ = kNoItem;
    needs_reseek_ = true;
  }
  return ItemOf(found);
}

ApiResult<RecordCursor> RecordList::OpenCurrentRecord() const {
  if (Current() == kNoItem) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(RecordCursor record,
                      OpenRecord(GetPostOfficeHandle(), CurrentRecordReference()));
  return record;
}

ApiResult<uint32_t> RecordList::ReadCurrentNumber(FieldTag tag) const {
  KO_ASSIGN_OR_RETURN(const RecordCursor record, OpenCurrentRecord());
  return ReadNumberField(record, tag);
}

ApiResult<std::string> RecordList::ReadCurrentString(FieldTag tag, std::string_view prefix) const {
  KO_ASSIGN_OR_RETURN(const RecordCursor record, OpenCurrentRecord());
  return ReadPrefixedString(record, tag, prefix);
}

ApiResult<AttributeValue> RecordList::ReadCurrentField(const FieldAttribute& attribute) const {
  KO_ASSIGN_OR_RETURN(const RecordCursor record, OpenCurrentRecord());
  return ReadFieldAttribute(record, attribute);
}

}  // namespace ko
