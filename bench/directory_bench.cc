// How the cost of finding a name grows with the directory.
#include <random>
#include <string>

#include "bench/measure.h"
#include "directory/directory_list.h"
#include "directory/entries/entry_creation.h"
#include "postoffice/login/user_names.h"
#include "support/session_fixture.h"

namespace ko::bench {
namespace {

// Lookups in one timed round, the same for both directory sizes, so the two medians can be set
// against each other directly.
constexpr int kLookups = 20'000;

// Consecutive numbers land far apart in the alphabet.
std::string LastName(uint32_t number) { return "Name" + std::to_string(number * 2'654'435'761U); }

// The branch and all its users go into one change with one commit. The branch comes first because
// its record id is the location of each user.
void AddRemoteUsers(Session& session, uint32_t count) {
  auto change = Must(DirectoryChange::Begin(session));
  const RecordId branch =
      Must(AddDirectoryEntry(change, {.kind = EntryKind::kPostOffice, .name = "Branch"}));
  // The multiplication in LastName wraps at 32 bits, so 1 gives Name2654435761 and 2 gives
  // Name1013904226. The factor is odd, so no two numbers share a name.
  for (uint32_t i = 0; i < count; ++i) {
    const std::string name = NormalizeUserName(LastName(i) + ", Pat");
    Must(AddDirectoryEntry(change, {.name = name, .uncounted = true, .location = branch}));
  }
  Must(change.Commit());
}

double SecondsToFind(uint32_t users) {
  const test::TestPostOffice office;
  // The adding session is a temporary that ends with this statement, so the lookups run in another
  // session.
  AddRemoteUsers(*test::OpenSession(office.path()), users);
  const auto session = test::OpenSession(office.path());
  const auto directory = Must(DirectoryList::Open(*session));
  // The generator outlives a round, so later rounds draw further names rather than the first ones
  // again.
  std::mt19937 random(1);
  return MedianSeconds([&] {
    for (int i = 0; i < kLookups; ++i) {
      const std::string name = LastName(static_cast<uint32_t>(random() % users)) + ", Pat";
      // Each drawn number is below the count of users, so a miss means a broken lookup and ends
      // the run instead of yielding a time.
      if (Must(directory->Match(KO_ATTR_NAME, name, KO_MATCH_EXACT)) == kNoItem) std::abort();
    }
  });
}

}  // namespace
}  // namespace ko::bench

int main() {
  const double few = ko::bench::SecondsToFind(200);
  const double many = ko::bench::SecondsToFind(20'000);
  ko::bench::ReportRatio("finding names among 20,000 remote users", many, "200", few);
}
