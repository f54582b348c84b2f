#include "store/pages/built_in_key.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "built_in_key_bytes.h"

namespace ko {
namespace {

constexpr std::array<uint8_t, 96> kBuiltInKey = {KO_BUILT_IN_KEY_BYTES};

}  // namespace

const CipherState& BuiltInCipher() {
  static const CipherState cipher = [] {
    KeyBlock key;
    CopyBytes(kBuiltInKey, key.bytes);
    return MakeCipherState(key).WithMode(CipherMode::kKeystreamAndRounds);
  }();
  return cipher;
}

KeyBlock ApplyKeyMask(KeyBlock key) {
  for (size_t i = 0; i < KeyBlock::kSize; ++i) key.bytes[i] ^= kBuiltInKey[KeyBlock::kSize - i];
  return key;
}

void ScrambleWithBuiltInKey(MutableByteView data) {
  EncryptBuffer(BuiltInCipher().WithMode(CipherMode::kKeystream), data, 0);
}

}  // namespace ko
