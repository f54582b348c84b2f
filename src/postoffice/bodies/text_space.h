// The space of the message text file. Freed ranges become extents, which merge with their
// neighbours and are reused by best fit; one that reaches the end of the used space shortens that.
#pragma once

#include <cstdint>

#include "store/status.h"
#include "store/store_file_id.h"

namespace ko {

class PostOffice;

struct TextRange {
  uint32_t offset = 0;
  uint32_t length = 0;

  uint64_t end() const { return uint64_t{offset} + length; }
  friend constexpr bool operator==(TextRange, TextRange) = default;
};

// `end` is always the sum of the used and the free bytes.
struct TextSpaceTotals {
  uint32_t end = 0;
  uint32_t messages = 0;
  uint32_t used_bytes = 0;
  uint32_t free_extents = 0;
  uint32_t free_bytes = 0;
  friend constexpr bool operator==(const TextSpaceTotals&, const TextSpaceTotals&) = default;
};

// As of the last lock or refresh of the message index.
Result<TextSpaceTotals> ReadTextSpaceTotals(PostOffice& post_office);

// Whether a range counts towards the number of messages.
enum class RangeUse : uint8_t { kMessage, kOther };

// Answers 33475 for a length of 0. A text file that is full answers 779, as a full disk does, and
// is reported in the trouble log.
Result<TextRange> AllocateTextSpace(PostOffice& post_office, uint32_t length, RangeUse use);

// Answers 33478 for a range of which any part is not in use.
Status FreeTextSpace(PostOffice& post_office, StoreFileId text_file, TextRange range, RangeUse use);

}  // namespace ko
