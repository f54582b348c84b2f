// Finding the current generation of a store file. A generation that has been replaced is marked
// superseded in its header, and whoever sees the mark moves on to the next one that opens.
#pragma once

#include <cstdint>
#include <memory>

#include "store/io/file_spec.h"
#include "store/io/store_file.h"
#include "store/status.h"

namespace ko {

class PostOfficeHandle;

// Opens the generations of a file one after the other, passing over those that do not open.
class GenerationSearch {
 public:
  // Goes once round, beginning with the generation that the file is at.
  explicit GenerationSearch(StoreFile& file);
  // Begins after the generation that the file is at, and ends before `end_generation`.
  GenerationSearch(StoreFile& file, uint8_t end_generation, OpenPurpose purpose);

  // False when none is left.
  bool OpenNext();

  // A sharing failure if any generation met one, otherwise the last failure to open.
  Status failure() const { return failure_; }

 private:
  StoreFile& file_;
  FileSpec next_;
  int remaining_;
  OpenPurpose purpose_;
  Status failure_ = Status::kNoGeneration;
};

// Whether the loaded header carries the mark. The mailbox template has no generations, and a
// handle can be told not to look.
bool IsSuperseded(const StoreFile& file);

// Moves an unlocked file to the next generation that opens, and forgets its pages; the caller loads
// the header. The file keeps its key. On coming round to `start_generation` it answers 33333, and
// the file is back at that generation with all its references.
Status StepGeneration(StoreFile& file, uint8_t start_generation,
                      OpenPurpose purpose = OpenPurpose::kUsual);

// Opens the first generation that opens, from that of `spec` on, and reads nothing. The caller
// gives the file its key and header and adds it to the handle's open files.
Result<std::unique_ptr<StoreFile>> OpenAnyGeneration(PostOfficeHandle& post_office, FileSpec spec);

}  // namespace ko
