/*
 * Checks translation, comparison and loading of texts in several code pages, and the helpers that
 * walk a terminated text. The fixture gives each test a converter whose own code page is 850, and
 * kSessionCodePage selects that one. A translation tolerates one unknown page, a comparison does
 * not.
 */
#include "core/values/text_converter.h"

#include "support/status_matchers.h"

namespace ko::test {
namespace {

using namespace std::string_view_literals;

constexpr uint16_t kNoSuchCodePage = 4711;

class TextConverterTest : public testing::Test {
 protected:
  TextConverterTest() { intl_.qvIntlInit(); }

  IntlHandle intl_;
  TextConverter text_{intl_, kCodePageOemLatin1, 0};
};

TEST_F(TextConverterTest, ConvertsBetweenEveryPairOfCodePages) {
  // The letters a, e acute, sharp s and the pound sign, in two parts.
  const std::pair<uint16_t, std::string_view> forms[] = {
      {kCodePageOemUs, "a\x82\0\xE1\x9C"sv},           {kCodePageOemLatin1, "a\x82\0\xE1\x9C"sv},
      {kSessionCodePage, "a\x82\0\xE1\x9C"sv},         {kCodePageAnsiLatin1, "a\xE9\0\xDF\xA3"sv},
      {kCodePageUtf16, "a\0\xE9\0\0\0\xDF\0\xA3\0"sv},
  };
  for (const auto& [from, source] : forms) {
    // Each page is also translated to itself, and the zero between the two parts must come through
    // like any character.
    for (const auto& [to, expected] : forms) {
      EXPECT_THAT(text_.TranslateString(from, to, source), IsOkAndHolds(expected))
          << from << " to " << to;
    }
  }
}

TEST_F(TextConverterTest, ACharacterThatTheTargetLacksBecomesAQuestionMark) {
  constexpr uint16_t kSlashedOIn850 = 0x9B;
  EXPECT_THAT(text_.TranslateChar(kSessionCodePage, kCodePageUtf16, kSlashedOIn850),
              IsOkAndHolds(0xF8));
  EXPECT_THAT(text_.TranslateChar(kSessionCodePage, kCodePageOemUs, kSlashedOIn850),
              IsOkAndHolds('?'));
  EXPECT_THAT(text_.TranslateChar(kCodePageUtf16, kCodePageAnsiLatin1, 0x20AC), IsOkAndHolds(0x80));
}

TEST_F(TextConverterTest, OneUnknownCodePageIsTakenFor1252) {
  EXPECT_THAT(text_.TranslateString(kNoSuchCodePage, kCodePageOemUs, "\xE9"), IsOkAndHolds("\x82"));
  EXPECT_THAT(text_.TranslateString(kCodePageOemUs, kNoSuchCodePage, "\x82"), IsOkAndHolds("\xE9"));
  // With both pages unknown there is no fallback, even for a plain letter.
  EXPECT_THAT(text_.TranslateString(kNoSuchCodePage, kNoSuchCodePage + 1, "a"),
              FailsWith(ApiError::kFailed));
}

TEST_F(TextConverterTest, ComparesWithoutCaseAndNeverTakesAFailureForEquality) {
  EXPECT_THAT(text_.CompareStringInCodePage("caf\x82", "CAF\x90", kSessionCodePage),
              IsOkAndHolds(0));
  EXPECT_THAT(text_.CompareStringInCodePage("ann", "Bob", kSessionCodePage),
              IsOkAndHolds(testing::Lt(0)));
  // With kCompareCutText the longer text counts only as far as the shorter one reaches, so Anna
  // matches ann.
  EXPECT_THAT(text_.CompareStringInCodePage("Anna", "ann", kSessionCodePage, kCompareCutText),
              IsOkAndHolds(0));
  // Even identical bytes give an error here and not 0, which a caller would read as equality.
  EXPECT_THAT(text_.CompareStringInCodePage("a", "a", kNoSuchCodePage),
              FailsWith(ApiError::kFailed));
}

TEST_F(TextConverterTest, LoadsTheLibrarysTextsInAnyCodePage) {
  EXPECT_THAT(text_.LoadStringInCodePage(StringId::kReplyPrefix, kCodePageUtf16),
              IsOkAndHolds("R\0e\0"sv));
  EXPECT_THAT(text_.LoadStringInCodePage(StringId::kUnicodeCommentsLabel, kSessionCodePage),
              IsOkAndHolds("UCmts: "));
}

TEST(CodePageTextTest, Utf16IsWalkedInWholeUnits) {
  // The bytes of the first two units hold two zeros in a row, and a blank, across their edge.
  constexpr std::string_view kText = "A\0\0\x20\0\x01\0\0rest"sv;
  const std::string_view text = TerminatedText(kText.data(), kCodePageUtf16);
  EXPECT_EQ(text, UpToTerminator(kText, kCodePageUtf16));
  EXPECT_EQ(TextLength(text, kCodePageUtf16), 3);
  // Three units of two bytes each and a two-byte terminator.
  EXPECT_EQ(TextByteSize(text, kCodePageUtf16), 8);
  // The byte 0x20 is half of the unit 0x2000 and so no blank. The 4 found for 0x100 is an offset
  // in bytes, not in units.
  EXPECT_EQ(FindChar(text, ' ', kCodePageUtf16), std::nullopt);
  EXPECT_EQ(FindChar(text, 0x100, kCodePageUtf16), 4);

  std::string buffer(10, '.');
  CopyTextInCodePage(buffer.data(), text, kCodePageUtf16);
  // The terminator is copied too, 8 bytes in all, and the two dots show that nothing is written
  // past it.
  EXPECT_EQ(buffer, "A\0\0\x20\0\x01\0\0.."sv);
}

}  // namespace
}  // namespace ko::test
