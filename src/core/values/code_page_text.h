// Measuring and walking texts whose units are bytes, or in code page 1200 little-endian pairs of
// bytes. Inside the engine a text is its bytes without a terminator, and a position in it is a
// byte offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/intl.h"
#include "store/field_tag.h"

namespace ko {

// Stands for the code page of the session's post office.
inline constexpr uint16_t kSessionCodePage = 0;

// These fields hold UTF-16, whatever the session's code page.
constexpr bool IsUnicodeField(FieldTag tag) {
  return tag >= FieldTag::kWideName && tag <= FieldTag::kWideComments;
}

constexpr uint16_t CodePageOfField(FieldTag tag) {
  return IsUnicodeField(tag) ? kCodePageUtf16 : kSessionCodePage;
}

constexpr size_t UnitSize(uint16_t code_page) { return code_page == kCodePageUtf16 ? 2 : 1; }

// In units, without the terminator.
constexpr size_t TextLength(std::string_view text, uint16_t code_page) {
  return text.size() / UnitSize(code_page);
}
// In bytes, with the terminator.
constexpr size_t TextByteSize(std::string_view text, uint16_t code_page) {
  return (TextLength(text, code_page) + 1) * UnitSize(code_page);
}

constexpr size_t StepForward(size_t position, uint16_t code_page) {
  return position + UnitSize(code_page);
}
constexpr size_t StepBack(size_t position, uint16_t code_page) {
  return position - UnitSize(code_page);
}

// Outside the text these answer 0, as its terminator would.
uint16_t CharAt(std::string_view text, size_t position, uint16_t code_page);
uint16_t CharBefore(std::string_view text, size_t position, uint16_t code_page);

// The position of the first such unit.
std::optional<size_t> FindChar(std::string_view text, uint16_t unit, uint16_t code_page);

// A text of one unit.
std::string TextOfChar(uint16_t unit, uint16_t code_page);

// The text before the first terminator of stored bytes, or all of their whole units.
std::string_view UpToTerminator(std::string_view bytes, uint16_t code_page);
std::string WithTerminator(std::string_view text, uint16_t code_page);

// The text at an address that a caller gave. A null one is empty.
std::string_view TerminatedText(const void* text, uint16_t code_page);
// Into a caller's buffer, which holds TextByteSize bytes.
void CopyTextInCodePage(void* destination, std::string_view text, uint16_t code_page);

// Which runs of a unit to trim.
struct TrimPlaces {
  bool start = false;
  bool end = false;
  bool inside = false;  // one unit of each run stays
};
std::string TrimCharInCodePage(std::string_view text, uint16_t unit, TrimPlaces places,
                               uint16_t code_page);

}  // namespace ko
