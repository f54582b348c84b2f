/*
 * Walks a store file through its generations until one opens. StepGeneration and OpenAnyGeneration
 * both leave the walk to a GenerationSearch, which counts down the attempts left, so a round ends
 * even if nothing opens. Stepping leaves out the start generation and goes back to it when the
 * search fails.
 */
#include "store/io/generations.h"

#include "store/io/file_events.h"
#include "store/pages/header_page.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

int GenerationsBetween(FileSpec from, uint8_t end_generation) {
  const int count = GenerationCount(from.id);
  // Counts the generations strictly between the two, going round: from 98 to 1 out of 100 it is (1
  // - 98 - 1 + 100) % 100 = 2, namely 99 and 0. Equal ends give 99, all the others.
  return (end_generation - from.generation - 1 + count) % count;
}

// Whoever holds the file can go on reading it, if that generation is still there.
void ReturnToGeneration(StoreFile& file, uint8_t generation) {
  if (IsOk(file.Open(generation, OpenPurpose::kUsual)) && !file.post_office().poisoned()) {
    IgnoreFailure(LoadHeader(file));
  }
}

}  // namespace

GenerationSearch::GenerationSearch(StoreFile& file)
    : file_(file),
      next_(file.spec()),
      remaining_(GenerationCount(file.id())),
      purpose_(OpenPurpose::kUsual) {}

GenerationSearch::GenerationSearch(StoreFile& file, uint8_t end_generation, OpenPurpose purpose)
    : file_(file),
      next_(NextGeneration(file.spec())),
      remaining_(GenerationsBetween(file.spec(), end_generation)),
      purpose_(purpose) {}

bool GenerationSearch::OpenNext() {
  while (remaining_ > 0) {
    --remaining_;
    const Status status = file_.Open(next_.generation, purpose_);
    // Advanced before the test, so that a further call goes on after the generation that opened.
    next_ = NextGeneration(next_);
    if (file_.is_open()) return true;
    if (failure_ != Status::kSharingViolation) failure_ = status;
  }
  return false;
}

bool IsSuperseded(const StoreFile& file) {
  if (file.id() == kMailboxTemplateFile || file.post_office().mode().skip_superseded_test) {
    return false;
  }
  return (file.pages().header_flags & kHeaderSuperseded) != 0;
}

Status StepGeneration(StoreFile& file, uint8_t start_generation, OpenPurpose purpose) {
  OnGenerationChange(file);
  // With the file at 7 and a start of 5 this tries 8 to 99, then 0 to 4. Repeated steps must keep
  // the same start, or the walk has no end.
  if (GenerationSearch(file, start_generation, purpose).OpenNext()) return Status::kOk;
  ReturnToGeneration(file, start_generation);
  return Status::kNoNextGeneration;
}

Result<std::unique_ptr<StoreFile>> OpenAnyGeneration(PostOfficeHandle& post_office, FileSpec spec) {
  auto file = std::make_unique<StoreFile>(post_office, spec);
  GenerationSearch search(*file);
  if (!search.OpenNext()) return search.failure();
  return file;
}

}  // namespace ko
