// The run-length code of PCX. A byte with its two high bits set says how often the next one
// repeats, and any other byte stands for itself.
#pragma once

#include <cstddef>

#include "platform/bytes.h"

namespace ko {

class PcxReader;

// Appends the code of one row.
void EncodePcxRow(ByteView row, Bytes& code);

// The next two take the code of one stored row, or what is left of it when the data end.

// Appends that code as it is, runs of no length included.
void CopyPcxRow(PcxReader& reader, size_t bytes_per_line, Bytes& code);
// Answers how much of the row it has filled. A run that would pass the row's end is cut.
size_t DecodePcxRow(PcxReader& reader, MutableByteView row);

}  // namespace ko
