// The 32 bytes with which a message's stored text begins.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"

namespace ko {

inline constexpr size_t kFixedPartSize = 32;
// Of the fixed part and all fields together.
inline constexpr size_t kMaxHeaderSize = 4096;

enum class HeaderSignature : uint16_t {
  kMessage = 'M',   // the items lie between the header part and the recipient block
  kEnclosed = 'F',  // the recipient block follows the header part at once
};

struct HeaderFixedPart {
  // Takes kFixedPartSize bytes, and checks nothing.
  static HeaderFixedPart Parse(ByteView bytes);
  // With room for `room` bytes in all, for what the caller appends.
  Bytes Serialize(size_t room = kFixedPartSize) const;

  // Whether the signature is known and the lengths describe a header that can exist.
  bool IsValid() const;

  uint32_t RecipientBlockLength() const { return total_length - recipient_block_offset; }
  // Where the block really lies, counted from the fixed part.
  uint32_t RecipientBlockStart() const {
    return signature == HeaderSignature::kEnclosed ? header_part_length : recipient_block_offset;
  }

  uint32_t total_length = 0;
  uint32_t recipient_block_offset = 0;
  uint16_t header_part_length = kFixedPartSize;
  HeaderSignature signature = HeaderSignature::kMessage;
  uint16_t recipient_count = 0;
  uint32_t unique_id = 0;
  uint32_t date = 0;  // the word of a PackedDate
  uint32_t time = 0;  // the word of a PackedTime
  uint16_t item_count = 0;
  uint16_t item_entry_count = 0;
  uint16_t last_item_file_number = 0;
};

}  // namespace ko
