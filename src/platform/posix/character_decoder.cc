#include <iconv.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/code_page.h"

namespace ko {
namespace {

std::optional<char16_t> DecodeOneCharacter(iconv_t converter, ByteView character) {
  constexpr auto kIconvFailed = static_cast<size_t>(-1);
  std::string source(AsText(character));
  std::array<char, 4 * sizeof(char16_t)> units{};
  char* in = source.data();
  char* out = units.data();
  size_t in_left = source.size();
  size_t out_left = units.size();

  // The second call resets the converter, and gets a letter that it held back for an accent.
  const bool converted = iconv(converter, &in, &in_left, &out, &out_left) != kIconvFailed;
  iconv(converter, nullptr, nullptr, &out, &out_left);

  const std::string_view written(units.data(), units.size() - out_left);
  if (!converted || written.size() != sizeof(char16_t)) return std::nullopt;
  return LoadU16(AsBytes(written));
}

}  // namespace

CharacterDecoder SystemCharacterDecoder(uint16_t number) {
  iconv_t opened = iconv_open("UTF-16LE", ("CP" + std::to_string(number)).c_str());
  if (reinterpret_cast<intptr_t>(opened) == -1) return {};
  const std::shared_ptr<void> converter(opened, iconv_close);
  return [converter](ByteView character) { return DecodeOneCharacter(converter.get(), character); };
}

}  // namespace ko
