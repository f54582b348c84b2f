/*
 * Spreads the runs of small letters over a table of capitals while compiling, so that a lookup is
 * one bounds check and one index.
 */
#include "platform/upper_case.h"

#include <array>
#include <cstddef>

namespace ko {
namespace {

// The small letters from `first` to `last`, `step` apart. Their capitals are as far apart.
struct SmallLetters {
  size_t first;
  // Part of the run. It must stay below the table's 0x500 entries, or the constant evaluation
  // fails to compile.
  size_t last;
  size_t first_capital;
  size_t step = 1;
};

// clang-format off
constexpr SmallLetters kSmallLetters[] = {
    // Latin-1
    {0x061, 0x07A, 0x041}, {0x0B5, 0x0B5, 0x39C}, {0x0E0, 0x0F6, 0x0C0}, {0x0F8, 0x0FE, 0x0D8},
    {0x0FF, 0x0FF, 0x178},
    // Latin Extended-A
    {0x101, 0x12F, 0x100, 2}, {0x131, 0x131, 0x049}, {0x133, 0x137, 0x132, 2},
    {0x13A, 0x148, 0x139, 2}, {0x14B, 0x177, 0x14A, 2}, {0x17A, 0x17E, 0x179, 2},
    {0x17F, 0x17F, 0x053},
    // Greek
    {0x3AC, 0x3AC, 0x386}, {0x3AD, 0x3AF, 0x388}, {0x3B1, 0x3C1, 0x391}, {0x3C2, 0x3C2, 0x3A3},
    {0x3C3, 0x3CB, 0x3A3}, {0x3CC, 0x3CC, 0x38C}, {0x3CD, 0x3CE, 0x38E},
    // Cyrillic
    {0x430, 0x44F, 0x410}, {0x450, 0x45F, 0x400}, {0x461, 0x481, 0x460, 2},
    {0x48B, 0x4BF, 0x48A, 2}, {0x4C2, 0x4CE, 0x4C1, 2}, {0x4CF, 0x4CF, 0x4C0},
    {0x4D1, 0x4FF, 0x4D0, 2},
};
// clang-format on

constexpr auto kCapitals = [] {
  std::array<char16_t, 0x500> capitals{};
  // Each unit starts as its own capital, so what no run covers maps to itself.
  for (size_t unit = 0; unit < capitals.size(); ++unit)
    capitals[unit] = static_cast<char16_t>(unit);
  for (const SmallLetters& run : kSmallLetters) {
    for (size_t unit = run.first; unit <= run.last; unit += run.step) {
      // In the run from 0x101 with step 2, 0x103 becomes 0x100 + 2 = 0x102. The even units between
      // are skipped and stay as they are.
      capitals[unit] = static_cast<char16_t>(run.first_capital + (unit - run.first));
    }
  }
  return capitals;
}();

}  // namespace

char16_t CapitalOf(char16_t unit) { return unit < kCapitals.size() ? kCapitals[unit] : unit; }

}  // namespace ko
