#include "core/values/code_page_text.h"

#include <algorithm>

#include "platform/bytes.h"

namespace ko {

uint16_t CharAt(std::string_view text, size_t position, uint16_t code_page) {
  if (!FitsWithin(position, UnitSize(code_page), text.size())) return 0;
  return code_page == kCodePageUtf16 ? LoadU16(AsBytes(text), position) : AsBytes(text)[position];
}

uint16_t CharBefore(std::string_view text, size_t position, uint16_t code_page) {
  if (position < UnitSize(code_page)) return 0;
  return CharAt(text, StepBack(position, code_page), code_page);
}

std::optional<size_t> FindChar(std::string_view text, uint16_t unit, uint16_t code_page) {
  const std::string sought = TextOfChar(unit, code_page);
  for (size_t at = text.find(sought); at != std::string_view::npos;
       at = text.find(sought, at + 1)) {
    if (at % UnitSize(code_page) == 0) return at;
  }
  return std::nullopt;
}

std::string TextOfChar(uint16_t unit, uint16_t code_page) {
  std::string text(sizeof unit, '\0');
  StoreU16(AsMutableBytes(text), 0, unit);
  text.resize(UnitSize(code_page));
  return text;
}

std::string_view UpToTerminator(std::string_view bytes, uint16_t code_page) {
  const size_t whole_units = TextLength(bytes, code_page) * UnitSize(code_page);
  return bytes.substr(0, FindChar(bytes, 0, code_page).value_or(whole_units));
}

std::string WithTerminator(std::string_view text, uint16_t code_page) {
  return std::string(text).append(UnitSize(code_page), '\0');
}

std::string_view TerminatedText(const void* text, uint16_t code_page) {
  if (text == nullptr) return {};
  const auto* bytes = static_cast<const char*>(text);
  if (code_page != kCodePageUtf16) return bytes;
  size_t size = 0;
  while (bytes[size] != '\0' || bytes[size + 1] != '\0') size = StepForward(size, code_page);
  return {bytes, size};
}

void CopyTextInCodePage(void* destination, std::string_view text, uint16_t code_page) {
  char* end = std::copy(text.begin(), text.end(), static_cast<char*>(destination));
  std::fill_n(end, UnitSize(code_page), '\0');
}

std::string TrimCharInCodePage(std::string_view text, uint16_t unit, TrimPlaces places,
                               uint16_t code_page) {
  const std::string one = TextOfChar(unit, code_page);
  while (places.start && text.starts_with(one)) text.remove_prefix(one.size());
  while (places.end && text.ends_with(one)) text.remove_suffix(one.size());
  if (!places.inside) return std::string(text);

  std::string trimmed;
  for (size_t at = 0; at < text.size(); at = StepForward(at, code_page)) {
    const std::string_view next = text.substr(at, one.size());
    if (next != one || !trimmed.ends_with(one)) trimmed += next;
  }
  return trimmed;
}

}  // namespace ko
