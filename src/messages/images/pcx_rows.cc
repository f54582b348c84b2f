#include "messages/images/pcx_rows.h"

#include <algorithm>
#include <optional>

#include "messages/images/pcx_reader.h"

namespace ko {
namespace {

constexpr uint8_t kPcxCountMark = 0xC0;
constexpr size_t kLongestPcxRun = 0x3F;
// Each byte of a row takes at most a count and its value.
constexpr size_t kLongestCodePerByte = 2;

struct PcxRun {
  size_t length;
  uint8_t value;
  bool is_counted;
};

// A count byte whose value the data do not hold is no run.
std::optional<PcxRun> NextPcxRun(PcxReader& reader) {
  const std::optional<uint8_t> first = reader.NextByte();
  if (!first) return std::nullopt;
  if (*first < kPcxCountMark) return PcxRun{1, *first, false};
  const std::optional<uint8_t> value = reader.NextByte();
  if (!value) return std::nullopt;
  return PcxRun{*first & kLongestPcxRun, *value, true};
}

void AppendPcxRun(const PcxRun& run, Bytes& code) {
  if (run.is_counted) code.push_back(static_cast<uint8_t>(kPcxCountMark | run.length));
  code.push_back(run.value);
}

}  // namespace

void EncodePcxRow(ByteView row, Bytes& code) {
  while (!row.empty()) {
    const size_t longest = std::min(row.size(), kLongestPcxRun);
    size_t length = 1;
    while (length < longest && row[length] == row[0]) ++length;
    AppendPcxRun({length, row[0], length > 1 || row[0] >= kPcxCountMark}, code);
    row = row.subspan(length);
  }
}

void CopyPcxRow(PcxReader& reader, size_t bytes_per_line, Bytes& code) {
  // Runs of no length are copied too, but they fill nothing: past twice the code that the row's
  // bytes can need, they end it, or one row could hold all the data. The next row goes on where
  // this one stopped, so the bytes come out as they are stored all the same.
  const size_t end_of_code = code.size() + 2 * kLongestCodePerByte * bytes_per_line;
  for (size_t done = 0; done < bytes_per_line && code.size() < end_of_code;) {
    const std::optional<PcxRun> run = NextPcxRun(reader);
    if (!run) return;
    AppendPcxRun(*run, code);
    done += run->length;
  }
}

size_t DecodePcxRow(PcxReader& reader, MutableByteView row) {
  size_t done = 0;
  while (done < row.size()) {
    const std::optional<PcxRun> run = NextPcxRun(reader);
    if (!run) break;
    const MutableByteView covered = row.subspan(done, std::min(run->length, row.size() - done));
    std::ranges::fill(covered, run->value);
    done += covered.size();
  }
  return done;
}

}  // namespace ko
