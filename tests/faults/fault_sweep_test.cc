// Fails each file operation of a call in turn.

#include <string>
#include <tuple>

#include "faults/swept_operations.h"

namespace ko::test {
namespace {

struct FaultKind {
  std::string name;
  Fault fault;
};

const FaultKind kFaultKinds[] = {
    {"Passing", {.times = 1}},
    {"Lasting", {.times = kLasting}},
    {"FullDisk",
     {.operation = FileOperation::kWrite, .times = kLasting, .effect = FaultEffect::kFullDisk}},
};

void PrintTo(const FaultKind& kind, std::ostream* out) { *out << kind.name; }

class FaultSweepTest : public SweptOffice,
                       public testing::WithParamInterface<std::tuple<SweptOperation, FaultKind>> {
 protected:
  int CountCalls(const SweptOperation& operation, std::optional<FileOperation> of_kind) {
    OperationStage stage;
    const auto call = operation.prepare(office_, 0, stage);
    faults_.Reset();
    EXPECT_EQ(call(), KO_OK);
    return faults_.Count(of_kind);
  }
};

TEST_P(FaultSweepTest, CallFailsOrHasDoneItsWorkAndHarmsNothing) {
  const auto& [operation, kind] = GetParam();
  const TempDirectory::Files before = office_.ReadAllFiles();

  const int calls = CountCalls(operation, kind.fault.operation);
  ASSERT_GT(calls, 2);

  for (Fault fault = kind.fault; fault.at <= calls; ++fault.at) {
    SCOPED_TRACE(testing::Message() << "from operation " << fault.at);
    office_.RestoreFiles(before);
    OperationStage stage;
    const auto call = operation.prepare(office_, 0, stage);
    faults_.Reset();
    faults_.Inject(fault);
    const KoError answer = call();
    EXPECT_TRUE(answer == KO_OK || faults_.strikes() > 0) << answer;
    faults_.Reset();

    EXPECT_THAT(LockedFiles(), testing::IsEmpty());
    EXPECT_TRUE(answer != KO_OK || operation.is_done(office_, 0));
    const EarlierMail earlier = ReadEarlierMail(operation, 0);
    EXPECT_EQ(earlier.unreadable, 0);
    EXPECT_EQ(earlier.wrong, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, FaultSweepTest,
                         testing::Combine(testing::ValuesIn(SweptOperations()),
                                          testing::ValuesIn(kFaultKinds)),
                         [](const auto& test) {
                           return std::get<0>(test.param).name + std::get<1>(test.param).name;
                         });

}  // namespace
}  // namespace ko::test
