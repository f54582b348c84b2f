// Fax data in the one-dimensional code of ITU-T Recommendation T.4. A row is white and black runs
// in turn, white first. Ours start on a byte, and no code separates them.
#pragma once

#include "platform/bytes.h"

namespace ko {

class PcxReader;

// Fills the row with one bit a pixel, 1 for white; a run that would pass its end is cut. Answers
// false at the end of the data, and at an end-of-line code or any other that stands for no run.
bool DecodeG3Row(PcxReader& reader, MutableByteView row);

}  // namespace ko
