#include "core/values/text_converter.h"

#include <initializer_list>
#include <utility>

#include "core/regional_settings.h"
#include "platform/bytes.h"

namespace ko {

ApiResult<std::string> TextConverter::TranslateString(uint16_t from, uint16_t to,
                                                      std::string_view text) const {
  from = Resolve(from);
  to = Resolve(to);
  if (from == to) return std::string(text);

  for (const auto& [source, target] : {std::pair(from, to), std::pair(kCodePageAnsiLatin1, to),
                                       std::pair(from, kCodePageAnsiLatin1)}) {
    const PlatformResult<Bytes> converted = intl_.qvIntlTranslateStr(source, AsBytes(text), target);
    if (converted.status() == PlatformStatus::kUnknownCodePage) continue;
    KO_RETURN_IF_ERROR(converted);
    return std::string(AsText(*converted));
  }
  return MapStatusToApiError(PlatformStatus::kUnknownCodePage);
}

ApiResult<uint16_t> TextConverter::TranslateChar(uint16_t from, uint16_t to, uint16_t unit) const {
  KO_ASSIGN_OR_RETURN(const std::string text,
                      TranslateString(from, to, TextOfChar(unit, Resolve(from))));
  return CharAt(text, 0, Resolve(to));
}

ApiResult<int> TextConverter::CompareStringInCodePage(std::string_view a, std::string_view b,
                                                      uint16_t code_page,
                                                      std::optional<uint16_t> flags) const {
  KO_ASSIGN_OR_RETURN(const TextOrder order, OrderInCodePage(code_page, flags));
  return order.Compare(AsBytes(a), AsBytes(b));
}

ApiResult<TextOrder> TextConverter::OrderInCodePage(uint16_t code_page,
                                                    std::optional<uint16_t> flags) const {
  KO_ASSIGN_OR_RETURN(const TextOrder order,
                      intl_.OrderIn(Resolve(code_page), flags.value_or(compare_flags_)));
  return order;
}

ApiResult<bool> TextConverter::BeginsWith(std::string_view text, std::string_view start,
                                          uint16_t code_page, std::optional<uint16_t> flags) const {
  if (text.size() < start.size()) return false;
  KO_ASSIGN_OR_RETURN(const int order, CompareStringInCodePage(start, text.substr(0, start.size()),
                                                               code_page, flags));
  return order == 0;
}

ApiResult<std::string> TextConverter::LoadStringInCodePage(StringId id, uint16_t code_page) const {
  const uint16_t own = ProcessCodePage();
  return TranslateString(own, code_page == kSessionCodePage ? own : code_page, LoadStringA(id));
}

}  // namespace ko
