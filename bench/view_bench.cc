// How the cost of sorting an extended view grows with its rows.
#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/measure.h"
#include "core/lists/extended_view.h"
#include "support/model_list.h"
#include "support/session_fixture.h"

namespace ko::bench {
namespace {

// Subjects share their beginnings, and many are equal, so that the second field counts too.
std::vector<test::ModelItem> Subjects(size_t count) {
  std::mt19937 random(1);
  std::vector<test::ModelItem> items(count);
  for (test::ModelItem& item : items) {
    item.name = "Re: quarterly report " + std::to_string(random() % (count / 4));
    item.rank = static_cast<uint32_t>(random());
  }
  return items;
}

double SecondsToSort(Session& session, size_t rows) {
  ExtendedView view(std::make_unique<test::ModelList>(session, Subjects(rows)));
  Must(view.SetSortFields(std::array{KoSortField{KO_ATTR_NAME, KO_SORT_ASCENDING},
                                     KoSortField{test::kRankAttribute, KO_SORT_DESCENDING}}));
  return MedianSeconds([&] {
    Must(view.Refresh());
    Must(view.First());
  });
}

}  // namespace
}  // namespace ko::bench

int main() {
  const ko::test::TestPostOffice office;
  const auto session = ko::test::OpenSession(office.path());
  const double few = ko::bench::SecondsToSort(*session, 10'000);
  const double many = ko::bench::SecondsToSort(*session, 100'000);
  ko::bench::ReportRatio("sorting a view of 100,000 rows", many, "10,000 rows", few);
}
