/*
 * Checks the trimming of a chosen character at either end, at both, and within runs.
 */
#include "store/text_trimming.h"

#include <gtest/gtest.h>

namespace ko::test {
namespace {

TEST(TextTrimmingTest, RemovesOnlyRunsOfTheGivenCharacter) {
  const auto after = [](auto trim, std::string text) { return trim(text, 'x'); };
  EXPECT_EQ(after(TrimLeadingChar, "xxaxbx"), "axbx");
  EXPECT_EQ(after(TrimTrailingChar, "xaxbxx"), "xaxb");
  EXPECT_EQ(after(TrimChar, "xaxxbx"), "axxb");
  // The runs of 2, 3 and 1 each leave one x; the double a stays.
  EXPECT_EQ(after(CollapseRepeatedChar, "xxaaxxxbx"), "xaaxbx");
  EXPECT_EQ(after(TrimLeadingChar, "xxx"), "");
  EXPECT_EQ(after(TrimTrailingChar, "xxx"), "");
}

}  // namespace
}  // namespace ko::test
