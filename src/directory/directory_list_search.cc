// How a `DirectoryList` finds an entry by its name.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/session/session.h"
#include "core/values/name_text.h"
#include "directory/directory_list.h"
#include "directory/entries/entry_name_match.h"

namespace ko {
namespace {

// Where names are written in ideographs, it is their second spelling by which people search.
constexpr std::array<uint16_t, 3> kIdeographicCodePages = {936, 949, 950};

struct CutAddress {
  std::string_view name;
  std::string_view rest;
};

std::optional<CutAddress> CutOffLeadingName(std::string_view address) {
  const bool quoted = address.starts_with('"') && address.find('"', 1) != std::string_view::npos;
  if (quoted) address.remove_prefix(1);
  const size_t end = address.find(quoted ? '"' : ' ');
  if (end == std::string_view::npos) return std::nullopt;
  const size_t rest = std::min(address.find_first_not_of(' ', end + 1), address.size());
  return CutAddress{address.substr(0, end), address.substr(rest)};
}

// Empty unless the name has a mark, and more after it.
std::string_view AfterListMark(std::string_view name, uint16_t code_page) {
  if (CharAt(name, 0, code_page) != kListMark.front()) return {};
  return name.substr(UnitSize(code_page));
}

// The keys, with their terminators, under which a person of that name may be stored.
std::vector<std::string> WideKeysOfPerson(std::string_view name, MatchFlags flags) {
  std::vector<std::string> keys;
  for (size_t words = 1; (flags & KO_MATCH_EXACT) != 0; ++words) {
    SplitName split = SplitTrailingWords(name, kCodePageUtf16, words);
    if (!split.swapped) break;
    keys.push_back(std::move(split.parts));
  }
  keys.push_back(SplitAtComma(name, kCodePageUtf16));
  return keys;
}

// An entry without a UTF-16 name is known by its 8-bit one.
ApiResult<std::string> SearchedWideName(const Session& session, const RecordCursor& entry) {
  const bool ideographic = std::count(kIdeographicCodePages.begin(), kIdeographicCodePages.end(),
                                      session.CodePage()) != 0;
  const FieldTag tag = ideographic ? FieldTag::kWideAlternateName : FieldTag::kWideName;
  KO_ASSIGN_OR_RETURN(const auto present, IfPresent(entry.Entry(tag)));
  if (present) {
    KO_ASSIGN_OR_RETURN(const std::string parts, ReadTextField(entry, tag));
    if (!parts.empty()) return JoinNamePartsLastFirst(parts, kCodePageUtf16);
  }
  KO_ASSIGN_OR_RETURN(const std::string parts, entry.Text(FieldTag::kName));
  return session.Text().TranslateString(kSessionCodePage, kCodePageUtf16,
                                        JoinNamePartsLastFirst(parts, session.CodePage()));
}

}  // namespace

ApiResult<ItemId> DirectoryList::Match(AttributeId id, const AttributeInput& value,
                                       MatchFlags flags) {
  SavedPosition saved(*this);
  KO_ASSIGN_OR_RETURN(const ItemId found, MatchWithHidden(id, value, flags));
  if (id != KO_ATTR_CURRENT_ITEM && (flags & KO_MATCH_NEAREST) != 0) {
    return saved.StayIfFound(SkipHiddenEntry(found, Movement::kNext));
  }
  return saved.StayIfFound(found == HiddenEntry() ? kNoItem : found);
}

ApiResult<ItemId> DirectoryList::MatchWithHidden(AttributeId id, const AttributeInput& value,
                                                 MatchFlags flags) {
  if (id == KO_ATTR_NAME) return MatchNarrowName(value.Text(), flags);
  if (id == KO_ATTR_UNICODE_NAME && HasIndexCursor3()) return MatchWideName(value.Text(), flags);
  return RecordList::Match(id, value, flags);
}

ApiResult<ItemId> DirectoryList::MatchNarrowName(std::string_view name, MatchFlags flags) {
  KO_ASSIGN_OR_RETURN(const ItemId found, MatchEntryName(*this, name, flags));
  const std::string_view unmarked = AfterListMark(name, kSessionCodePage);
  if (found != kNoItem || !plan_.has_marked_names || unmarked.empty()) return found;
  return MatchEntryName(*this, unmarked, flags | KO_MATCH_AS_GIVEN);
}

ApiResult<ItemId> DirectoryList::MatchWideName(std::string_view name, MatchFlags flags) {
  const bool marked = CharAt(name, 0, kCodePageUtf16) == kListMark.front();
  if (marked && (flags & KO_MATCH_NEAREST) != 0) name = AfterListMark(name, kCodePageUtf16);

  const bool in_parts = plan_.query.names->names_in_parts && (flags & KO_MATCH_AS_GIVEN) == 0;
  std::vector<std::string> keys = {WithTerminator(name, kCodePageUtf16)};
  if (in_parts) keys = WideKeysOfPerson(name, flags);
  const std::string_view unmarked = AfterListMark(name, kCodePageUtf16);
  if (plan_.has_marked_names && !unmarked.empty()) {
    keys.push_back(WithTerminator(unmarked, kCodePageUtf16));
  }

  for (const std::string& key : keys) {
    KO_ASSIGN_OR_RETURN(const ItemId found, MatchWideKey(key, flags));
    if (found != kNoItem) return found;
  }
  return kNoItem;
}

ApiResult<ItemId> DirectoryList::MatchWideKey(std::string_view key, MatchFlags flags) {
  const bool at_or_above = (flags & (KO_MATCH_PREFIX | KO_MATCH_NEAREST)) != 0;
  const MatchMode mode = at_or_above ? MatchMode::kAtOrAbove : MatchMode::kEqual;
  KO_ASSIGN_OR_RETURN(const ItemId found,
                      FindInWalkOrder({SearchKey::Text(0, AsBytes(key), mode)}));
  if (found == kNoItem) return kNoItem;
  SetCurrent(found);
  if ((flags & (KO_MATCH_EXACT | KO_MATCH_NEAREST)) != 0) return found;

  // The index has only told us where such a name would be.
  KO_ASSIGN_OR_RETURN(const RecordCursor entry, OpenCurrentRecord());
  KO_ASSIGN_OR_RETURN(std::string name, SearchedWideName(GetSession(), entry));
  if (plan_.query.names->names_in_parts) name = SplitAtComma(name, kCodePageUtf16);
  key.remove_suffix(UnitSize(kCodePageUtf16));
  KO_ASSIGN_OR_RETURN(const bool confirmed,
                      GetSession().Text().BeginsWith(name, key, kCodePageUtf16));
  return confirmed ? found : kNoItem;
}

ApiResult<LeadingName> DirectoryList::FindByLeadingName(std::string_view address) {
  const LeadingName nobody = {.rest = address};
  if (address.empty()) return nobody;
  KO_ASSIGN_OR_RETURN(const ItemId whole, Match(KO_ATTR_NAME, address, KO_MATCH_EXACT));
  if (whole != kNoItem) return LeadingName{.entry = whole};

  const std::optional<CutAddress> cut = CutOffLeadingName(address);
  if (!cut || cut->name.empty()) return nobody;
  KO_ASSIGN_OR_RETURN(const ItemId leading, Match(KO_ATTR_NAME, cut->name, KO_MATCH_EXACT));
  return leading == kNoItem ? nobody : LeadingName{leading, cut->rest};
}

}  // namespace ko
