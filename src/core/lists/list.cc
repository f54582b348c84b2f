#include "core/lists/list.h"

#include "core/session/session.h"

namespace ko {
namespace {

uint16_t CodePageOfSearch(List& list, AttributeId id) {
  if (IsUnicodeAttribute(id)) return kCodePageUtf16;
  return list.GetSession().ForcesCodePage() ? kSessionCodePage : list.GetCodePage();
}

// An item without a UTF-16 name is known by its 8-bit one.
ApiResult<std::string> TextToSearch(List& list, AttributeId id) {
  ApiResult<std::string> text = list.GetText(id);
  if (text.ok() || id != KO_ATTR_UNICODE_NAME) return text;
  KO_ASSIGN_OR_RETURN(const std::string name, list.GetText(KO_ATTR_NAME));
  return list.GetSession().Text().TranslateString(kSessionCodePage, kCodePageUtf16, name);
}

ApiResult<bool> CurrentTextMatches(List& list, AttributeId id, const AttributeInput& value,
                                   MatchFlags flags) {
  const ApiResult<std::string> text = TextToSearch(list, id);
  if (!text.ok()) return false;
  const uint16_t code_page = CodePageOfSearch(list, id);
  const std::string_view sought = code_page == kCodePageUtf16 ? value.Utf16Text() : value.Text();
  if ((flags & KO_MATCH_EXACT) != 0 && text->size() != sought.size()) return false;
  return list.GetSession().Text().BeginsWith(*text, sought, code_page);
}

ApiResult<bool> CurrentItemMatches(List& list, AttributeId id, const AttributeInput& value,
                                   MatchFlags flags) {
  const ValueType type = ValueTypeInId(id);
  if (type == ValueType::kText) return CurrentTextMatches(list, id, value, flags);
  if (type == ValueType::kNone || (flags & KO_MATCH_PREFIX) != 0) return false;
  const ApiResult<uint32_t> number = list.GetNumber(id);
  return number.ok() && *number == value.Number();
}

}  // namespace

PostOfficeHandle& List::GetPostOfficeHandle() const { return session_.GetPostOfficeHandle(); }

ApiResult<ItemId> List::Move(Movement movement) {
  if (movement == Movement::kLast) return WalkToLast();
  if (movement == Movement::kPrev) return WalkToPrevious();
  return kNoItem;
}

ApiResult<ItemId> List::WalkToLast() {
  ItemId last = kNoItem;
  KO_RETURN_IF_ERROR(ForEachItem([&] {
    last = Current();
    return ApiError::kOk;
  }));
  return last;
}

ApiResult<ItemId> List::WalkToPrevious() {
  const ItemId start = Current();
  if (start == kNoItem) return kNoItem;
  SavedPosition saved(*this);
  // The follower marks the place even when the current item has left the list.
  KO_ASSIGN_OR_RETURN(const ItemId follower, Next());
  ItemId previous = kNoItem;
  KO_ASSIGN_OR_RETURN(const ItemId place, FindItem([&] {
                        if (Current() == start || Current() == follower) return true;
                        previous = Current();
                        return false;
                      }));
  if (place == kNoItem || previous == kNoItem) return kNoItem;
  return saved.StayIfFound(GoTo(previous));
}

ApiResult<ItemId> List::GoTo(ItemId item) { return SetCurrentItem(item); }

ApiResult<ItemId> List::Match(AttributeId id, const AttributeInput& value, MatchFlags flags) {
  if (id == KO_ATTR_CURRENT_ITEM) return GoTo(value.Number());
  const auto matches = [&] { return CurrentItemMatches(*this, id, value, flags); };
  const bool from_current = (flags & KO_MATCH_FROM_CURRENT) != 0;
  if (from_current && Current() != kNoItem) {
    KO_ASSIGN_OR_RETURN(const bool here, matches());
    if (here) return Current();
  }
  SavedPosition saved(*this);
  return saved.StayIfFound(FindItem(matches, from_current ? Movement::kNext : Movement::kFirst));
}

ApiResult<uint32_t> List::Count() { return CountByWalking(); }

ApiResult<uint32_t> List::CountByWalking() {
  const SavedPosition saved(*this);
  uint32_t count = 0;
  KO_RETURN_IF_ERROR(ForEachItem([&] {
    ++count;
    return ApiError::kOk;
  }));
  cached_count_ = count;
  return count;
}

ApiError List::Create(const NewItem& /*item*/) { return ApiError::kNotPermitted; }

ApiError List::Destroy() { return ApiError::kNotPermitted; }

ApiResult<AttributeValue> List::GetAttribute(AttributeId id) {
  switch (id) {
    case KO_ATTR_CURRENT_ITEM:
      return AttributeValue::Number(Current());
    case KO_ATTR_SESSION_CODE_PAGE:
      return AttributeValue::Number(session_.CodePage());
    case KO_ATTR_SESSION_TOKEN:
      return AttributeValue::Number(session_.Token());
    case KO_ATTR_RECORD_CLASS:
      return AttributeValue::Number(RecordClass().value());
    default:
      return Handle::GetAttribute(id);
  }
}

}  // namespace ko
