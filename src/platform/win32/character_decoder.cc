#include "platform/code_page.h"
#include "platform/win32/windows_api.h"

namespace ko {

CharacterDecoder SystemCharacterDecoder(uint16_t number) {
  // The lowest numbers stand for whatever code page the machine uses.
  CPINFO facts;
  if (number <= CP_THREAD_ACP || !GetCPInfo(number, &facts) || facts.MaxCharSize > 2) return {};
  return [number](ByteView character) -> std::optional<char16_t> {
    WCHAR units[2];
    const int count = MultiByteToWideChar(number, MB_ERR_INVALID_CHARS, AsText(character).data(),
                                          static_cast<int>(character.size()), units, 2);
    if (count != 1) return std::nullopt;
    return static_cast<char16_t>(units[0]);
  };
}

}  // namespace ko
