// Runs the input as the body of a criteria program. It is refused exactly when it is malformed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "store/indexes/criteria_program.h"
#include "support/record_fixture.h"

namespace ko::test {
namespace {

class CriteriaSubject {
 public:
  void Judge(const CriteriaProgram& program) const {
    const Status expected = program.IsWellFormed() ? Status::kOk : Status::kBadArgument;
    if (EvaluateCriteria(program, record_).status() != expected) std::abort();
    // A stored program is scanned by the key upkeep before anything has run it.
    static_cast<void>(program.ReadsFlags());
    static_cast<void>(program.ReadsField(FieldTag::kParent));
  }

 private:
  RecordDirectory store_;
  PostOfficeHandle& post_office_ = store_.OpenHandle();
  RecordCursor record_ = RequireStep(
      OpenRecord(post_office_, AddRecord(post_office_, kDirectoryFile, RecordType::kDirectoryEntry,
                                         {{FieldTag::kParent, 7}, {FieldTag::kName, "Ann"}})));
};

}  // namespace
}  // namespace ko::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ko::test::CriteriaSubject subject;
  subject.Judge(ko::CriteriaProgram(ko::ToBytes({data, size})));
  return 0;
}
