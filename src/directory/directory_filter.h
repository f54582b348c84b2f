// From the words with which a caller asks for a part of a directory to the indexes that give it.
#pragma once

#include <cstdint>
#include <span>

#include "core/lists/record_list.h"

namespace ko {

// As it stands, every entry of every kind.
struct DirectoryFilter {
  std::span<const uint32_t> words = {};  // KO_FILTER_ and KO_KIND_ numbers, without the final 0
  const List* location = nullptr;        // for KO_FILTER_AT_PARENT
};

// No index holds the users alone, but they can be counted from the sizes of those that there are.
enum class CountShortCut : uint8_t { kNone, kUsers, kUsersAndPostOffices };

struct DirectoryPlan {
  RecordQuery query;
  CountShortCut count = CountShortCut::kNone;
  bool has_marked_names = false;  // a name that is not found is tried without its "#"
  bool has_boards = false;
};

DirectoryPlan PlanUsersAndPostOffices(Session& session);
// Answers -59 for a word that is unknown or out of place, and for a missing location.
ApiResult<DirectoryPlan> PlanFilteredDirectory(const DirectoryFilter& filter);

}  // namespace ko
