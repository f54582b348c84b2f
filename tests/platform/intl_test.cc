/*
 * Tests translation, capitalising, comparison and splitting of text in several code pages, and the
 * compact storage of Unicode text. The fixture readies one IntlHandle for each test, and its
 * helpers translate into a buffer of the length asked for or normalise a copy in place. Inputs are
 * counted bytes, so a zero inside a text is data. Code page 1200 is UTF-16, low byte first.
 */
#include "platform/intl.h"

#include <string>
#include <string_view>

#include "platform/compressed_unicode.h"
#include "support/status_matchers.h"

namespace ko::test {
namespace {

using std::string_literals::operator""s;

constexpr uint16_t kCyrillic = 1251;
constexpr uint16_t kJapanese = 932;

std::string Utf16Bytes(std::u16string_view units) {
  Bytes bytes;
  for (const char16_t unit : units) ByteWriter(bytes).U16(unit);
  return std::string(AsText(bytes));
}

class IntlTest : public testing::Test {
 protected:
  IntlTest() { intl_.qvIntlInit(); }

  std::string Translated(uint16_t from, std::string_view text, uint16_t to) {
    std::string result(intl_.qvIntlGetDestStrLength(from, AsBytes(text), to).value_or(0), '.');
    EXPECT_OK(intl_.qvIntlTranslateStr(from, AsBytes(text), to, AsMutableBytes(result)));
    return result;
  }

  std::string Normalized(uint16_t code_page, std::string text) {
    EXPECT_OK(intl_.qvIntlNormalizeStr(code_page, AsMutableBytes(text)));
    return text;
  }

  IntlHandle intl_;
};

TEST_F(IntlTest, EveryByteOfTheBuiltInCodePagesSurvivesUnicode) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  for (const uint16_t page : {kCodePageOemUs, kCodePageOemLatin1, kCodePageAnsiLatin1}) {
    EXPECT_EQ(Translated(1200, Translated(page, all, 1200), page), all) << page;
  }
}

TEST_F(IntlTest, TranslationKeepsWhatTheTargetHasAndMarksTheRest) {
  // 437 has é at 0x82 but neither Ø nor the euro sign, so each of those becomes a question mark;
  // 850 does have Ø.
  EXPECT_EQ(Translated(1252, "\xE9\0\xD8\x80"s, 437), "\x82\0??"s);
  EXPECT_EQ(Translated(1252, "\xD8", 850), "\x9D");
  EXPECT_EQ(Translated(1252, "\x80\x81", 1200), Utf16Bytes(u"€\x81"));
  // A surrogate pair is one character and gives one mark, a lone surrogate also gives one, and the
  // odd byte at the end is dropped.
  EXPECT_EQ(Translated(1200, Utf16Bytes(u"a\U0001F600b\xD800z") + "!", 1252), "a?b?z");
  EXPECT_EQ(Translated(kCyrillic, "\xC4\xE0", 1200), Utf16Bytes(u"Да"));
  EXPECT_EQ(Translated(1200, Utf16Bytes(u"a日é"), kJapanese), "a\x93\xFA?");
  EXPECT_EQ(Translated(kJapanese, "\x93\xFA\x93\0"s, 1200), Utf16Bytes(u"日?\0"s));
}

TEST_F(IntlTest, EachFailureHasItsOwnStatus) {
  Bytes room(3);
  EXPECT_THAT(intl_.qvIntlTranslateStr(437, AsBytes("ab"), 1200, room),
              FailsWith(PlatformStatus::kBadText));
  EXPECT_THAT(intl_.qvIntlTranslateStr(437, {}, 7), FailsWith(PlatformStatus::kUnknownCodePage));
  EXPECT_THAT(intl_.qvIntlStrCmp(0, {}, {}), FailsWith(PlatformStatus::kUnknownCodePage));
  intl_.qvIntlTerminate();
  EXPECT_THAT(intl_.qvIntlHighestChar(437), FailsWith(PlatformStatus::kNoTextLibrary));
}

TEST_F(IntlTest, ALetterChangesOnlyWhereItsCodePageHasTheCapital) {
  // In 437 é turns from 0x82 to 0x90, but à stays 0x85 because that page has no À; 850 has it at
  // 0xB7.
  EXPECT_EQ(Normalized(437, "a\0\x82\x85\xE1"s), "A\0\x90\x85\xE1"s);
  EXPECT_EQ(Normalized(850, "\x85"), "\xB7");
  EXPECT_EQ(Normalized(1252, "\xFF\x9A\xDF\xF7\xB5"), "\x9F\x8A\xDF\xF7\xB5");
  EXPECT_EQ(Normalized(kCyrillic, "\xE4\xB8"), "\xC4\xA8");
  // The z after 0x83 is the second byte of a pair and must not be capitalised; the last z stands
  // alone.
  EXPECT_EQ(Normalized(kJapanese, "a\x83z\x82\x81z"), "A\x83z\x82\x81Z");
  EXPECT_EQ(Normalized(1200, Utf16Bytes(u"éłžάςяёґß") + "a"), Utf16Bytes(u"ÉŁŽΆΣЯЁҐß") + "a");

  EXPECT_THAT(intl_.qvIntlHighestChar(437), IsOkAndHolds(0xFF));
  EXPECT_THAT(intl_.qvIntlHighestChar(850), IsOkAndHolds(0xFF));
  // ÿ (0xFF) normalises to 0x9F, and 0xF8 to 0xFE to capitals further down, which leaves the
  // division sign at 0xF7 highest.
  EXPECT_THAT(intl_.qvIntlHighestChar(1252), IsOkAndHolds(0xF7));
  EXPECT_THAT(intl_.qvIntlHighestChar(1200), IsOkAndHolds(0xFFFF));
}

TEST_F(IntlTest, TextsSortByTheirNormalisedValues) {
  // The order is that of the normalised values: a sorts before the underscore because A is 0x41
  // and the underscore 0x5F. Zeros at the end do not count. With flag 0x10 or 0x20 a second text
  // that ends early matches, so abc equals AB. UTF-16 goes by whole units: Ā, 0x0100, follows z
  // although its first byte is 0.
  const struct {
    uint16_t code_page;
    std::string a, b;
    uint16_t flags;
    int order;
  } cases[] = {
      {437, "\x82t\x82", "\x90T\x90", 0, 0},
      {437, "a", "_", 0, -1},
      {437, "\x82", "z", 0, 1},
      {437, "ab", "AB\0\0"s, 0, 0},
      {437, "Doe, jane", "Doe, JANE\0"s, 0, 0},
      {437, "Doe, jan", "Doe, JANE", 0, -1},
      {437, "Smith, Annabel", "Smith, AnnaBEL", 0, 0},
      {437, "Smith, Annabel", "Smith, Annabelle", 0, -1},
      {437, "Smith, Annabelle", "Smith, Annabel", 0, 1},
      {437, "Smith, Annabelle", "Smith, AnnaBelle\0"s, 0, 0},
      {437, "Smith, Annabel", "Smith, Annabet", 0, -1},
      {437, "Smith, Annabelle", "Smith, Annabella", 0, 1},
      {437, "ab\0c"s, "ab", kComparePostOfficeOption | kCompareHashedText, 1},
      {437, "abc", "AB", 0x10, 0},
      {437, "abc", "AB", 0x20, 0},
      {437, "a", "AB", kCompareCutText, -1},
      {1200, Utf16Bytes(u"Ā"), Utf16Bytes(u"z"), 0, 1},
      {1200, Utf16Bytes(u"я") + "x", Utf16Bytes(u"Я"), 0, 0},
      {kJapanese, "\x83z", "\x83Z", 0, 1},
      {kJapanese, "\x83zz", "\x83zZ", 0, 0},
  };
  for (const auto& [code_page, a, b, flags, order] : cases) {
    EXPECT_THAT(intl_.qvIntlStrCmp(code_page, AsBytes(a), AsBytes(b), flags), IsOkAndHolds(order))
        << a << " against " << b;
    const PlatformResult<TextOrder> kept = intl_.OrderIn(code_page, flags);
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(kept->Compare(AsBytes(a), AsBytes(b)), order) << a << " against " << b;
  }
}

TEST_F(IntlTest, SplittingNeverCutsACharacter) {
  const auto splits = [&](uint16_t code_page, const std::string& text) {
    // Gives one digit for each limit from 0 to one past the size, 9 for a failure. In the UTF-16
    // case the limits 2 to 5 all give 2, because the next character takes four bytes.
    std::string sizes;
    for (size_t limit = 0; limit <= text.size() + 1; ++limit) {
      sizes += std::to_string(intl_.qvIntlSplitStr(code_page, AsBytes(text), limit).value_or(9));
    }
    return sizes;
  };
  EXPECT_EQ(splits(437, "a\x93z"), "01233");
  EXPECT_EQ(splits(1200, Utf16Bytes(u"a\U0001F600")), "00222266");
  EXPECT_EQ(splits(kJapanese, "a\x93\x93\x93\x93"), "0113355");
}

TEST(CompressedUnicodeTest, TakesOneByteACharacterWhereItCan) {
  // Stored text is the plain length in four bytes, low byte first, a flag, then the data: é! has
  // length 4, flag 1 and one byte for each character. Ā does not fit in a byte and an odd length
  // ends in half a unit, so both are kept as they are under flag 0.
  const std::pair<std::string, std::string> cases[] = {
      {"", "\0\0\0\0\1"s},
      {Utf16Bytes(u"é!"), "\4\0\0\0\1\xE9!"s},
      {Utf16Bytes(u"Ā!"), "\4\0\0\0\0\0\1!\0"s},
      {"x\0y"s, "\3\0\0\0\0x\0y"s},
  };
  for (const auto& [plain, stored] : cases) {
    EXPECT_EQ(AsText(qvIntlCompressUnicode(AsBytes(plain))), stored);
    EXPECT_THAT(qvIntlGetCompUnicodeNoOfBytes(AsBytes(stored).first(4)),
                IsOkAndHolds(plain.size()));
    for (const size_t room : {3U, 8U}) {
      std::string text(room, '.');
      text.resize(qvIntlDecompressUnicode(AsBytes(stored), AsMutableBytes(text)).value_or(room));
      EXPECT_EQ(text, plain.substr(0, room));
    }
  }
}

TEST(CompressedUnicodeTest, DamageIsRefused) {
  // In turn: no flag byte, an unknown flag 2, one data byte where length 4 needs two, an odd
  // length under flag 1, and a length far beyond the data.
  Bytes room(8);
  for (const std::string& stored :
       {"\0\0\0\0"s, "\2\0\0\0\2xy"s, "\4\0\0\0\1x"s, "\3\0\0\0\1xyz"s, "\xFF\xFF\xFF\xFF\0x"s}) {
    EXPECT_THAT(qvIntlDecompressUnicode(AsBytes(stored), room),
                FailsWith(PlatformStatus::kBadText));
  }
}

}  // namespace
}  // namespace ko::test
