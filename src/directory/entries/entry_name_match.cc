/*
 * Turns a typed name into the key a sorted list is searched with, where a zero byte parts last and
 * first name, and looks that key up.
 */
#include "directory/entries/entry_name_match.h"

#include "postoffice/login/user_names.h"
#include "store/text_trimming.h"

namespace ko {
namespace {

// "Doe," is the start of every Doe's name, and of no Doering's.
std::string SearchedName(std::string_view name, MatchFlags flags) {
  if ((flags & KO_MATCH_AS_GIVEN) != 0) return std::string(name);
  std::string key = NormalizeEntryName(name, flags);
  const bool ends_at_comma =
      name.find(',') != std::string_view::npos && key.find('\0') == std::string::npos;
  // "Doe," normalises to plain "Doe" because nothing follows the comma, so the zero byte is put
  // back here. "Doe, J" already holds one and stays as it is.
  if ((flags & KO_MATCH_PREFIX) != 0 && ends_at_comma) key.push_back('\0');
  return key;
}

}  // namespace

std::string NormalizeEntryName(std::string_view name, MatchFlags flags) {
  if ((flags & (KO_MATCH_PREFIX | KO_MATCH_NEAREST)) == 0) return NormalizeUserName(name);
  const size_t comma = name.find(',');
  std::string key(name.substr(0, comma));
  if (comma == std::string_view::npos) return key;
  TrimTrailingChar(key, ' ');
  std::string first(name.substr(comma + 1));
  return TrimLeadingChar(first, ' ').empty() ? key : key.append(1, '\0').append(first);
}

ApiResult<ItemId> MatchEntryName(RecordList& list, std::string_view name, MatchFlags flags) {
  const std::string key = SearchedName(name, flags);
  if ((flags & KO_MATCH_EXACT) == 0 || !list.HasNameLookup()) {
    // The qualified call picks the base class's own Match even where a derived list overrides it,
    // so such an override can call this function without recursion.
    return list.RecordList::Match(KO_ATTR_NAME, key, flags);
  }
  const bool as_given = (flags & KO_MATCH_AS_GIVEN) != 0;
  KO_ASSIGN_OR_RETURN(
      const ItemId found,
      list.LocateName(key, as_given ? NameForm::kAsGiven : NameForm::kEitherWayRound));
  return found == kNoItem ? kNoItem : list.GoTo(found);
}

}  // namespace ko
