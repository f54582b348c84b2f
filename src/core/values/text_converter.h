// Converts and compares texts for one session. Wherever a code page is asked for, kSessionCodePage
// stands for that session's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/api_error.h"
#include "core/string_table.h"
#include "core/values/code_page_text.h"
#include "platform/intl.h"

namespace ko {

// As cheap to make as a reference: see Session::Text.
class TextConverter {
 public:
  TextConverter(const IntlHandle& intl, uint16_t session_code_page, uint16_t compare_flags)
      : intl_(intl), session_code_page_(session_code_page), compare_flags_(compare_flags) {}

  // A character that the target lacks becomes '?'. When one of the two code pages is unknown, 1252
  // is taken in its place.
  ApiResult<std::string> TranslateString(uint16_t from, uint16_t to, std::string_view text) const;
  ApiResult<uint16_t> TranslateChar(uint16_t from, uint16_t to, uint16_t unit) const;

  // Below, equal to or above 0 as `a` sorts before, with or after `b`. Case is ignored. Without
  // `flags` the session's own apply.
  ApiResult<int> CompareStringInCodePage(std::string_view a, std::string_view b, uint16_t code_page,
                                         std::optional<uint16_t> flags = std::nullopt) const;
  // The same order, for comparing many texts of that code page.
  ApiResult<TextOrder> OrderInCodePage(uint16_t code_page,
                                       std::optional<uint16_t> flags = std::nullopt) const;
  // Whether the text's first bytes compare equal to `start`.
  ApiResult<bool> BeginsWith(std::string_view text, std::string_view start, uint16_t code_page,
                             std::optional<uint16_t> flags = std::nullopt) const;

  // One of the library's own texts. For kSessionCodePage it stays in the process's code page.
  ApiResult<std::string> LoadStringInCodePage(StringId id, uint16_t code_page) const;

 private:
  uint16_t Resolve(uint16_t code_page) const {
    return code_page == kSessionCodePage ? session_code_page_ : code_page;
  }

  const IntlHandle& intl_;
  uint16_t session_code_page_;
  uint16_t compare_flags_;
};

}  // namespace ko
