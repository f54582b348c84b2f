// Reading and writing the text of a message, which lies in a range of the message text file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"
#include "store/pages/interleave.h"
#include "store/pages/text_file.h"
#include "store/record_ids.h"
#include "store/status.h"
#include "store/store_file_id.h"

namespace ko {

class PostOffice;

// Counted from 1 in each post office.
using MessageNumber = uint32_t;

// A range starts with a head of this size, so its pages begin at text offsets 504 * k - 6.
inline constexpr uint32_t kTextHeadSize = 6;

// What a caller remembers about one message between transfers.
struct MessageTextCursor {
  // The caller's to set.
  uint32_t text_length = 0;    // no write goes beyond it
  uint32_t text_kind = 0;      // a load overwrites it
  uint32_t extra_entries = 0;  // room that CreateMessageRecord leaves for later holders

  // Set by CreateMessageRecord.
  uint32_t unique_id = 0;
  RecordId record = 0;

  // Set by CreateMessageRecord, and loaded from the record by a transfer that needs it.
  MessageNumber number = 0;
  StoreFileId text_file = kMessageTextFile;
  uint32_t range_offset = 0;
  uint32_t range_length = 0;
};

// The length of the range for a text; 33305 when no text file could hold it.
Result<uint32_t> RangeLengthFor(uint32_t text_length);

// Answers how much was read. The store does not know where the text ends, so reading goes on into
// the padding, up to 8 bytes before the range's end; an offset beyond that answers 33361. A message
// that is gone answers 33377.
Result<size_t> ReadMessageText(PostOffice& post_office, MessageNumber number,
                               MessageTextCursor& cursor, uint32_t offset, MutableByteView buffer);

// Answers how much was written, which stops at the cursor's text length; an offset from there on,
// or a write that the range cannot hold, answers 33361. Call it within a text access.
Result<size_t> WriteMessageText(PostOffice& post_office, MessageNumber number,
                                MessageTextCursor& cursor, uint32_t offset, ByteView data);

// What was written is on disk once the outermost access has ended with 0.
Result<TextAccess> BeginMessageTextAccess(PostOffice& post_office, const MessageTextCursor& cursor);
inline Status EndMessageTextAccess(TextAccess& access) { return access.EndTextAccess(); }

// The shuffle in which headers and items are stored, and its inverse. Both work in place.
inline void TransformBlocksOut(MutableByteView data) {
  InterleaveBlocks(data, InterleaveDirection::kGather);
}
inline void TransformBlocksIn(MutableByteView data) {
  InterleaveBlocks(data, InterleaveDirection::kScatter);
}

}  // namespace ko
