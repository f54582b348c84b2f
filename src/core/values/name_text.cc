#include "core/values/name_text.h"

#include <algorithm>

#include "core/values/code_page_text.h"
#include "platform/ascii.h"

namespace ko {
namespace {

// The marks in names have the same values in every code page.
constexpr uint16_t kNameBlank = ' ';
constexpr uint16_t kNameComma = ',';
constexpr uint16_t kAnyEightBitCodePage = kCodePageOemUs;

std::string TrimBlanks(std::string_view text, uint16_t code_page) {
  return TrimCharInCodePage(text, kNameBlank, {.start = true, .end = true}, code_page);
}

std::string TidyBlanks(std::string_view text, uint16_t code_page) {
  return TrimCharInCodePage(text, kNameBlank, {.start = true, .end = true, .inside = true},
                            code_page);
}

// A text cut in two at one of its units, which belongs to neither half.
struct TextHalves {
  std::string_view before;
  std::string_view after;
};

TextHalves CutTextAt(std::string_view text, size_t position, uint16_t code_page) {
  return {text.substr(0, position),
          text.substr(std::min(StepForward(position, code_page), text.size()))};
}

TextHalves CutOffFirstPart(std::string_view parts, uint16_t code_page) {
  return CutTextAt(parts, UpToTerminator(parts, code_page).size(), code_page);
}

std::string_view FirstTwoParts(std::string_view parts) {
  const size_t first_end = parts.find('\0');
  if (first_end == std::string_view::npos) return parts;
  const size_t second_end = parts.find('\0', first_end + 1);
  return second_end == std::string_view::npos ? parts : parts.substr(0, second_end + 1);
}

// "Last, First" becomes "First Last"; a name without a comma stays as it is.
std::string FirstNameFirst(std::string_view name) {
  const size_t comma = name.find(',');
  if (comma == std::string_view::npos) return std::string(name);
  std::string shown = TrimBlanks(name.substr(comma + 1), kAnyEightBitCodePage);
  if (comma != 0 && !shown.empty()) shown += ' ';
  return shown + TrimBlanks(name.substr(0, comma), kAnyEightBitCodePage);
}

}  // namespace

std::string JoinPartsWithBlanks(std::string_view parts, uint16_t code_page) {
  TextHalves cut = CutOffFirstPart(parts, code_page);
  std::string joined(cut.before);
  while (!cut.after.empty()) {
    cut = CutOffFirstPart(cut.after, code_page);
    joined.append(TextOfChar(kNameBlank, code_page)).append(cut.before);
  }
  return joined;
}

std::string JoinNamePartsLastFirst(std::string_view parts, uint16_t code_page) {
  const auto [last, given] = CutOffFirstPart(parts, code_page);
  if (given.empty()) return std::string(last);
  return std::string(last) + TextOfChar(kNameComma, code_page) + TextOfChar(kNameBlank, code_page) +
         JoinPartsWithBlanks(given, code_page);
}

std::string JoinNamePartsFirstLast(std::string_view parts, uint16_t code_page) {
  const auto [last, given] = CutOffFirstPart(parts, code_page);
  if (given.empty()) return std::string(last);
  return JoinPartsWithBlanks(given, code_page) + TextOfChar(kNameBlank, code_page) +
         std::string(last);
}

std::string SplitAtComma(std::string_view text, uint16_t code_page) {
  const std::string name = TidyBlanks(text, code_page);
  const size_t comma = FindChar(name, kNameComma, code_page).value_or(name.size());
  const auto [last, given] = CutTextAt(name, comma, code_page);
  std::string parts = WithTerminator(TrimBlanks(last, code_page), code_page);
  if (!given.empty()) parts += WithTerminator(TrimBlanks(given, code_page), code_page);
  return parts;
}

SplitName SplitTrailingWords(std::string_view text, uint16_t code_page, size_t words) {
  const std::string name = TidyBlanks(text, code_page);
  if (!FindChar(name, kNameComma, code_page)) {
    size_t blanks = 0;
    for (size_t at = name.size(); at >= UnitSize(code_page); at = StepBack(at, code_page)) {
      if (CharBefore(name, at, code_page) != kNameBlank || ++blanks != words) continue;
      const auto [given, last] = CutTextAt(name, StepBack(at, code_page), code_page);
      return {.parts = WithTerminator(last, code_page) + WithTerminator(given, code_page),
              .swapped = true};
    }
  }
  return {.parts = WithTerminator(name, code_page)};
}

std::string JoinPairLastFirst(std::string_view parts) {
  return JoinNamePartsLastFirst(FirstTwoParts(parts), kAnyEightBitCodePage);
}

std::string JoinPairFirstLast(std::string_view parts) {
  return JoinNamePartsFirstLast(FirstTwoParts(parts), kAnyEightBitCodePage);
}

std::string FormatDisplayName(std::string_view name) {
  const std::string tidy = TidyBlanks(name, kAnyEightBitCodePage);
  const std::optional<size_t> fax = FindTextNoCase(tidy, "FAX#");
  if (!fax) return FirstNameFirst(tidy);
  // A name without a comma keeps its blank before the mark and gets a second one. Stored headers
  // have names in that form.
  return TrimBlanks(FirstNameFirst(tidy.substr(0, *fax)) + " F" + tidy.substr(*fax + 1),
                    kAnyEightBitCodePage);
}

std::string QuoteText(std::string_view text) { return '"' + std::string(text) + '"'; }

std::optional<size_t> FindTextNoCase(std::string_view text, std::string_view pattern) {
  const auto found = std::search(text.begin(), text.end(), pattern.begin(), pattern.end(),
                                 [](char a, char b) { return AsciiUpper(a) == AsciiUpper(b); });
  if (found == text.end()) return std::nullopt;
  return static_cast<size_t>(found - text.begin());
}

}  // namespace ko
