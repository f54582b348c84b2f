// Ids that tell things apart by what they are and when they were made. The same input gives the
// same id within one second.
#pragma once

#include <cstdint>
#include <string_view>

namespace ko {

uint32_t MakeUniqueIdFromName(std::string_view name);

// For a record, the two words are its file's id and its own.
uint32_t MakeUniqueId(uint32_t first, uint32_t second);

}  // namespace ko
