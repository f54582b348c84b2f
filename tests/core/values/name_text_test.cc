/*
 * Checks how names turn from typed text into stored parts and from there into display text. The
 * stored form has the last name first and a zero between parts; the splitting functions produce it
 * and the joining ones read it. The parameterised cases run with one-byte and two-byte characters,
 * the others with plain strings.
 */
#include "core/values/name_text.h"

#include <gtest/gtest.h>

#include "core/values/code_page_text.h"

namespace ko::test {
namespace {

using namespace std::string_view_literals;

// Every case holds for 8-bit texts and for UTF-16 alike.
class NameTextTest : public testing::TestWithParam<uint16_t> {
 protected:
  // A zero is converted like any letter, so the ends of the parts become whole zero units in
  // UTF-16.
  static std::string In(std::string_view ascii) {
    std::string text;
    for (const uint8_t letter : AsBytes(ascii)) text += TextOfChar(letter, GetParam());
    return text;
  }
};

INSTANTIATE_TEST_SUITE_P(Units, NameTextTest, testing::Values(kCodePageOemUs, kCodePageUtf16));

TEST_P(NameTextTest, StoredPartsJoinInBothOrders) {
  const struct {
    std::string_view parts, last_first, first_last;
  } cases[] = {
      {"Doe\0Jane\0Ann\0"sv, "Doe, Jane Ann", "Jane Ann Doe"},
      {"Doe\0Jane"sv, "Doe, Jane", "Jane Doe"},
      {"Doe\0"sv, "Doe", "Doe"},
      {"Doe", "Doe", "Doe"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    // The sv literals keep the zeros inside the parts. The zero after the last part may be absent,
    // and a lone last name gets no comma.
    EXPECT_EQ(JoinNamePartsLastFirst(In(c.parts), GetParam()), In(c.last_first));
    EXPECT_EQ(JoinNamePartsFirstLast(In(c.parts), GetParam()), In(c.first_last));
  }
}

TEST_P(NameTextTest, ATypedNameSplitsAtItsFirstComma) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"  Doe ,  Jane   Ann ", "Doe\0Jane Ann\0"sv},
      {"Doe,Jane, Dr", "Doe\0Jane, Dr\0"sv},
      {"Doe , ", "Doe\0"sv},
      {", Jane", "\0Jane\0"sv},
      {" Jane  Doe", "Jane Doe\0"sv},
      {"   ", "\0"sv},
  };
  for (const auto& [typed, stored] : cases) {
    // Outer blanks go and inner runs become one. A second comma stays in the first name, and an
    // empty last name keeps its zero so that Jane remains the second part.
    EXPECT_EQ(SplitAtComma(In(typed), GetParam()), In(stored)) << typed;
  }
}

TEST_P(NameTextTest, TrailingWordsBecomeTheLastName) {
  const struct {
    std::string_view typed;
    size_t words;
    std::string_view stored;
    bool swapped;
  } cases[] = {
      {"Jane van  Doe ", 1, "Doe\0Jane van\0"sv, true},
      {"Jane van  Doe ", 2, "van Doe\0Jane\0"sv, true},
      {"Jane van  Doe ", 3, "Jane van Doe\0"sv, false},
      {"Doe, Jane", 1, "Doe, Jane\0"sv, false},
      {"", 1, "\0"sv, false},
  };
  for (const auto& c : cases) {
    // With 2 words, van Doe moves to the front. With 3, nothing would be left for a first name, so
    // the text stays one part, as it does when it has a comma.
    const SplitName split = SplitTrailingWords(In(c.typed), GetParam(), c.words);
    EXPECT_EQ(split.parts, In(c.stored));
    EXPECT_EQ(split.swapped, c.swapped) << c.typed << c.words;
  }
}

TEST(DisplayNameTest, ShowsTheFirstNameFirstAndTheFaxNumberLast) {
  const std::string long_name(400, 'x');
  const std::pair<std::string, std::string> cases[] = {
      {" Smith ,  John ", "John Smith"},
      {"doe, jane fax#7", "jane doe Fax#7"},
      {"John Smith FAX#12", "John Smith  FAX#12"},
      {"Desk FAX#1,2", "Desk  FAX#1,2"},
      {"FAX#12", "FAX#12"},
      {", John", "John"},
      {"Smith,", "Smith"},
      {long_name + ", A", "A " + long_name},
  };
  // The fax marker stays last, and a comma behind it, as in FAX#1,2, does not split the name.
  for (const auto& [name, shown] : cases) EXPECT_EQ(FormatDisplayName(name), shown);
}

TEST(DisplayNameTest, APairIgnoresFurtherParts) {
  EXPECT_EQ(JoinPairLastFirst("Doe\0Jane\0Ann\0"sv), "Doe, Jane");
  EXPECT_EQ(JoinPairFirstLast("Doe\0Jane"sv), "Jane Doe");
  EXPECT_EQ(QuoteText(JoinPairFirstLast("Doe\0"sv)), "\"Doe\"");
}

}  // namespace
}  // namespace ko::test
