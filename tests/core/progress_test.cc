#include "core/progress.h"

#include "support/session_fixture.h"

namespace ko::test {
namespace {

using ProgressTest = SessionTest;

// The state and the remaining amount of each report.
std::vector<std::pair<uint16_t, uint32_t>> progress_heard;

uint16_t KO_CALL HearProgress(KoTaskProgress* progress) {
  EXPECT_EQ(progress->operation, KO_TASK_SUBMIT);
  progress_heard.emplace_back(uint16_t{progress->state}, uint32_t{progress->remaining});
  *progress = {};
  return 7;
}

TEST_F(ProgressTest, ATaskKeepsItsCallbackAndFinishesOnce) {
  progress_heard.clear();
  const auto session = Open();
  {
    ProgressReport unheard(*session, KO_TASK_MESSAGE, nullptr);
    session->SetTaskCallback(HearProgress);
    EXPECT_EQ(unheard.Step(1), 1);
  }
  {
    ProgressReport report(*session, KO_TASK_SUBMIT, session.get(), 10);
    EXPECT_EQ(report.Step(4), 7);
    report.Step(100);
    report.Finish();
  }
  { const ProgressReport abandoned(*session, KO_TASK_SUBMIT, session.get(), 5); }

  using testing::Pair;
  EXPECT_THAT(progress_heard,
              testing::ElementsAre(Pair(KO_TASK_STARTED, 10), Pair(KO_TASK_STEPPED, 6),
                                   Pair(KO_TASK_STEPPED, 0), Pair(KO_TASK_FINISHED, 0),
                                   Pair(KO_TASK_STARTED, 5), Pair(KO_TASK_FINISHED, 5)));
}

}  // namespace
}  // namespace ko::test
