// Fails each file operation of a call in turn.

#include <filesystem>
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
    // A read may bring in a run of pages, of which a short transfer cuts off the end.
    {"ShortRead",
     {.operation = FileOperation::kRead, .times = 1, .effect = FaultEffect::kShortTransfer}},
    {"FullDisk",
     {.operation = FileOperation::kWrite, .times = kLasting, .effect = FaultEffect::kFullDisk}},
};

void PrintTo(const FaultKind& kind, std::ostream* out) { *out << kind.name; }

class FaultSweep : public SweptOffice {
 protected:
  // The operations that `fault` can strike.
  int CountCalls(const SweptOperation& operation, const Fault& fault) {
    OperationStage stage;
    const auto call = operation.prepare(office_, 0, stage);
    faults_.Reset();
    EXPECT_EQ(call(), KO_OK);
    return faults_.Count(fault.operation, fault.file);
  }

  // Those that a fault kept from being removed, which would move the next one to another name.
  void RemoveSwapFiles() const {
    for (const std::string& name : ListDirectory(temp_.path())) {
      if (name.ends_with(".SWP")) std::filesystem::remove(temp_.PathOf(name));
    }
  }

  // Strikes from each operation in turn. With `whole` the fault must not even strand anything.
  void Sweep(const SweptOperation& operation, Fault fault, bool whole) {
    const TempDirectory::Files before = office_.ReadAllFiles();
    const int calls = CountCalls(operation, fault);
    ASSERT_GT(calls, 2);

    for (; fault.at <= calls; ++fault.at) {
      SCOPED_TRACE(testing::Message() << "from operation " << fault.at);
      office_.RestoreFiles(before);
      RemoveSwapFiles();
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
      if (whole) {
        EXPECT_THAT(CheckWholePostOffice(office_.path(), Leftovers::kAreFaults),
                    testing::IsEmpty());
      }
    }
  }
};

class FaultSweepTest : public FaultSweep,
                       public testing::WithParamInterface<std::tuple<SweptOperation, FaultKind>> {};

TEST_P(FaultSweepTest, CallFailsOrHasDoneItsWorkAndHarmsNothing) {
  const auto& [operation, kind] = GetParam();
  Sweep(operation, kind.fault, false);
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, FaultSweepTest,
                         testing::Combine(testing::ValuesIn(SweptOperations()),
                                          testing::ValuesIn(kFaultKinds)),
                         [](const auto& test) {
                           return std::get<0>(test.param).name + std::get<1>(test.param).name;
                         });

// The same for the swap file, over a change that the page cache cannot hold.
const FaultKind kSwapFaultKinds[] = {
    {"Passing", {.file = ".SWP", .times = 1}},
    {"Garbled", {.file = ".SWP", .times = 1, .effect = FaultEffect::kGarble}},
    {"Lasting", {.file = ".SWP", .times = kLasting}},
};

class SwapFaultSweepTest : public FaultSweep, public testing::WithParamInterface<FaultKind> {
 protected:
  SwapFaultSweepTest() { AddRemotePostOffice(); }
};

// However the swap file fails, it costs at most the call: the commit reads it back before it
// writes anything.
TEST_P(SwapFaultSweepTest, CallFailsOrHasDoneItsWorkAndHarmsNothing) {
  const SweptOperation& operation = LargeDirectoryChange();
  const TempDirectory::Files before = office_.ReadAllFiles();
  ASSERT_GT(CountCalls(operation, {.operation = FileOperation::kRead, .file = ".SWP"}), 0)
      << "no page came back from the swap file";
  office_.RestoreFiles(before);
  Sweep(operation, GetParam().fault, true);
}

INSTANTIATE_TEST_SUITE_P(LargeChange, SwapFaultSweepTest, testing::ValuesIn(kSwapFaultKinds),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace ko::test
