#include "api/locate.h"

#include <algorithm>
#include <string>

#include "core/lists/extended_view.h"
#include "core/lists/record_list.h"
#include "core/regional_settings.h"
#include "core/session/session.h"

namespace ko {
namespace {

// The alphabet in steps: one before all names, one after all, and pairs of letters between.
constexpr uint64_t kFirstAlphabetStep = 1;
constexpr uint64_t kLastAlphabetStep = 730;
constexpr uint64_t kLettersPerPlace = 28;

std::string AlphabetKey(uint32_t position, uint32_t count) {
  const uint64_t step = (kLastAlphabetStep + 1) * position / count;
  if (step <= kFirstAlphabetStep) return "";
  if (step >= kLastAlphabetStep) return "\x7F";
  const uint64_t pair = step - kFirstAlphabetStep - 1;
  return {static_cast<char>('A' + pair / kLettersPerPlace),
          static_cast<char>('A' + pair % kLettersPerPlace)};
}

ApiResult<ItemId> GoToNearestName(List& directory, const std::string& key) {
  const auto* records = dynamic_cast<const RecordList*>(&directory.Target());
  if (records == nullptr || !records->HasIndexCursor3()) {
    return directory.Match(KO_ATTR_NAME, key, KO_MATCH_NEAREST);
  }
  KO_ASSIGN_OR_RETURN(const std::string wide_key, directory.GetSession().Text().TranslateString(
                                                      ProcessCodePage(), kCodePageUtf16, key));
  return directory.Match(KO_ATTR_UNICODE_NAME, wide_key, KO_MATCH_NEAREST);
}

ApiResult<ItemId> CountOff(List& list, Movement start, uint32_t steps) {
  KO_ASSIGN_OR_RETURN(ItemId item, list.Move(start));
  for (; steps > 0 && item != kNoItem; --steps) {
    KO_ASSIGN_OR_RETURN(item, list.Move(Onward(start)));
  }
  return item;
}

}  // namespace

ApiResult<ItemId> LocatePosition(List& list, uint32_t position) {
  if (auto* view = dynamic_cast<ExtendedView*>(&list)) {
    KO_ASSIGN_OR_RETURN(const ItemId row, view->Locate(position));
    if (row != kNoItem) return row;
  }

  KO_ASSIGN_OR_RETURN(uint32_t count, list.Count());
  count = std::max(count, 1U);
  if (list.Target().GetType() == KO_OBJECT_DIRECTORY) {
    return GoToNearestName(list, AlphabetKey(position, count));
  }
  if (position <= count / 2) return CountOff(list, Movement::kFirst, position);
  return CountOff(list, Movement::kLast, position < count ? count - 1 - position : 0);
}

}  // namespace ko
