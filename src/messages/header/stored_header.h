// A header record in a message's stored text: three runs, each interleaved on its own. These are
// the fixed part, the rest of the header part and, behind the items, the recipient block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/api_error.h"
#include "messages/header/record_buffer.h"

namespace ko {

class StreamBase;

// Gives `size` bytes, no longer interleaved, from `offset` bytes behind the start of the header.
using RunReader = std::function<ApiResult<Bytes>(uint32_t offset, size_t size)>;

// A record is read in these steps, in this order. Each answers -12 for bytes that no sound header
// has, and after a failure leaves the record as it was.
ApiResult<HeaderFixedPart> ReadFixedPart(const RunReader& read);
ApiResult<RecordBuffer> ReadHeaderPart(const RunReader& read, const HeaderFixedPart& fixed);
ApiError ReadRecipientBlock(const RunReader& read, RecordBuffer& record);
// All three.
ApiResult<RecordBuffer> ReadRecord(const RunReader& read);
// The same of the runs end to end, as `RecordBuffer::Serialize` gives them.
ApiResult<RecordBuffer> ParseRecord(ByteView bytes);

// Makes the fixed part describe a text in which `data_size` bytes lie between the header part and
// the recipient block, which begins with the sender. Answers -12 without a sender, and -3 when the
// text would be too long for 32 bits.
ApiError LayOutRecord(RecordBuffer& record, uint64_t data_size);
// Answers -12 unless the record, stored as it stands, could be read again.
ApiError CheckStorable(const RecordBuffer& record);

// Both write at the stream's position, and divide the record where its fixed part says.
ApiError StoreHeaderPart(const RecordBuffer& record, StreamBase& stream);
ApiError StoreRecipientBlock(const RecordBuffer& record, StreamBase& stream);

}  // namespace ko
