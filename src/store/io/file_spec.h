// Generations of a store file, and the names they have in the post-office directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/store_file_id.h"

namespace ko {

inline constexpr uint8_t kLastGeneration = 99;

// A generation as a record names it, where an open starts looking: one out of range counts as 0.
inline uint8_t GenerationOnRecord(uint32_t recorded) {
  return recorded <= kLastGeneration ? static_cast<uint8_t>(recorded) : 0;
}

// One generation of one store file.
struct FileSpec {
  StoreFileId id;
  uint8_t generation = 0;
};

// How many generations the file cycles through: 100, but 2 for the dictionary and 1 for the
// mailbox template.
uint8_t GenerationCount(StoreFileId id);

// The generation that follows `spec`; after the last comes 0.
FileSpec NextGeneration(FileSpec spec);

// The path of `spec` in a post-office directory, such as "<directory>/u000002a.01". An id
// of no known class has the empty path.
std::string BuildStoreFileName(std::string_view directory, FileSpec spec);

}  // namespace ko
