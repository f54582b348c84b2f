/*
 * Decodes one row of Group 3 fax data, made of white and black runs in turn, into a row of pixels
 * with one bit each, where 1 is white. The tables are built at compile time from the lists of code
 * words, and a G3RowReader looks words up in them bit by bit.
 */
#include "messages/images/g3_decoder.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "messages/images/g3_codes.h"
#include "messages/images/pcx_reader.h"

namespace ko {
namespace {

constexpr size_t kLongestG3Code = 13;
constexpr int16_t kMakeUpStep = 64;
constexpr int16_t kNoG3Run = -1;

// The run of each code word. Its index is the word with a 1 in front, which keeps the length.
using G3RunTable = std::array<int16_t, size_t{2} << kLongestG3Code>;
using G3Codes = std::span<const std::string_view>;

// The leading 1 keeps words apart that differ only in leading zeros: "11" gives 7 and "0011" gives
// 19.
constexpr size_t IndexOfG3Code(std::string_view code) {
  size_t index = 1;
  for (const char bit : code) index = 2 * index + (bit == '1' ? 1 : 0);
  return index;
}

constexpr G3RunTable MakeG3RunTable(G3Codes terminating, G3Codes make_up) {
  G3RunTable runs{};
  runs.fill(kNoG3Run);
  // Counts on through all the lists, so their order gives the runs. The first make-up code gets 64
  // only if exactly 64 terminating codes precede it.
  int16_t run = 0;
  for (const std::string_view code : terminating) runs[IndexOfG3Code(code)] = run++;
  for (const G3Codes codes : {make_up, G3Codes{kExtendedMakeUpCodes}}) {
    for (const std::string_view code : codes) {
      runs[IndexOfG3Code(code)] = run;
      run += kMakeUpStep;
    }
  }
  return runs;
}

constexpr G3RunTable kWhiteRuns = MakeG3RunTable(kWhiteTerminatingCodes, kWhiteMakeUpCodes);
constexpr G3RunTable kBlackRuns = MakeG3RunTable(kBlackTerminatingCodes, kBlackMakeUpCodes);

// The code words of one row. The bits that it leaves of its last byte are skipped.
class G3RowReader {
 public:
  explicit G3RowReader(PcxReader& reader) : reader_(reader) {}

  // Any number of make-up codes and then a terminating one. The sum stops at `limit`.
  std::optional<size_t> DecodeG3Run(const G3RunTable& runs, size_t limit) {
    for (size_t sum = 0;;) {
      const int16_t run = NextCode(runs);
      if (run == kNoG3Run) return std::nullopt;
      // A run of 70 is the make-up code for 64 and then the code for 6; one of exactly 64 still
      // needs the code for 0.
      sum = std::min(sum + static_cast<size_t>(run), limit);
      if (run < kMakeUpStep) return sum;
    }
  }

 private:
  int16_t NextCode(const G3RunTable& runs) {
    // Ends after 13 bits without a match, before the index could leave the table.
    for (size_t index = 1; index < runs.size() / 2;) {
      if (next_bit_ == 0) {
        const std::optional<uint8_t> byte = reader_.NextByte();
        if (!byte) break;
        byte_ = *byte;
        next_bit_ = 0x80;
      }
      index = 2 * index + ((byte_ & next_bit_) != 0 ? 1 : 0);
      next_bit_ >>= 1;
      // No code word begins another, so the first match is the right one.
      if (runs[index] != kNoG3Run) return runs[index];
    }
    return kNoG3Run;
  }

  PcxReader& reader_;
  uint8_t byte_ = 0;
  uint8_t next_bit_ = 0;
};

void WhitenPixels(MutableByteView row, size_t from, size_t to) {
  while (from < to) {
    const size_t count = std::min(8 - from % 8, to - from);
    // Pixels 5 to 17 become the bytes 07, FF and C0.
    row[from / 8] |= static_cast<uint8_t>((0xFF00U >> count & 0xFFU) >> from % 8);
    from += count;
  }
}

}  // namespace

bool DecodeG3Row(PcxReader& reader, MutableByteView row) {
  std::ranges::fill(row, 0);
  G3RowReader codes(reader);
  const size_t width = 8 * row.size();
  bool white = true;
  // A row begins with white, so one that starts black has a white run of 0 first. The limit keeps
  // a run from passing the row's end.
  for (size_t x = 0; x < width; white = !white) {
    const std::optional<size_t> run = codes.DecodeG3Run(white ? kWhiteRuns : kBlackRuns, width - x);
    if (!run) return false;
    if (white) WhitenPixels(row, x, x + *run);
    x += *run;
  }
  return true;
}

}  // namespace ko
