#include "store/pages/keystream_memo.h"

#include <gtest/gtest.h>

#include <random>

#include "support/sample_bytes.h"

namespace ko::test {
namespace {

CipherState KeyNumbered(uint32_t number, CipherMode mode) {
  KeyBlock key = KeyBlock::Of(mode, KeyBlock::kKeySize, NoiseBytes(KeyBlock::kKeySize, 7));
  key.key()[0] = static_cast<uint8_t>(number);
  key.key()[1] = static_cast<uint8_t>(number >> 8);
  return MakeCipherState(key);
}

// Whatever the memo holds, or has had to give up, each call comes out as the cipher's own.
TEST(KeystreamMemoTest, EveryRunComesOutAsTheCipherMakesIt) {
  const CipherState keys[] = {KeyNumbered(1, CipherMode::kKeystream),
                              KeyNumbered(2, CipherMode::kKeystreamAndRounds),
                              KeyNumbered(3, CipherMode::kKeystreamAndRounds), CipherState()};
  // More places than the memo has slots, so that it gives some up, and runs that overlap those
  // that it holds in part.
  constexpr uint32_t kPlaces = 3 * KeystreamMemo::kSets * KeystreamMemo::kWays;
  KeystreamMemo memo;
  std::mt19937 random(5);
  for (int call = 0; call < 40'000; ++call) {
    const CipherState& key = keys[random() % std::size(keys)];
    const auto direction =
        random() % 2 == 0 ? CipherDirection::kEncipher : CipherDirection::kDecipher;
    const bool nearby = random() % 4 != 0;
    const uint32_t place = static_cast<uint32_t>(random() % (nearby ? 64 : kPlaces));
    const size_t size = (random() % 9) * kPageSize + (random() % 8 == 0 ? 8 * (random() % 64) : 0);
    const Bytes data = NoiseBytes(size, static_cast<uint8_t>(call));
    Bytes expected = data;
    RunCipher(key, direction, expected, place * kPageSize);
    Bytes kept = data;
    memo.Run(key, direction, kept, place * kPageSize);
    ASSERT_EQ(kept, expected) << "call " << call;
  }
}

// The memo tells apart only so many keys at once, and then starts afresh.
TEST(KeystreamMemoTest, KeysBeyondThoseThatItTellsApartStartItAfresh) {
  KeystreamMemo memo;
  const Bytes plain = NoiseBytes(2 * kPageSize);
  for (uint32_t number = 0; number < KeystreamMemo::kMostKeys + 10; ++number) {
    for (const uint32_t again : {number, number / 2}) {
      const CipherState key = KeyNumbered(again, CipherMode::kKeystream);
      Bytes expected = plain;
      EncryptBuffer(key, expected, 0x800);
      Bytes kept = plain;
      memo.Run(key, CipherDirection::kEncipher, kept, 0x800);
      ASSERT_EQ(kept, expected) << number;
    }
  }
}

}  // namespace
}  // namespace ko::test
