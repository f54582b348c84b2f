/*
 * Pins the store's encryption to fixed answers and then holds the fast ways against simple ones. A
 * key block becomes a cipher state, and a buffer is enciphered in place with that state and its
 * position; a second mode adds rounds on 8-byte blocks to the keystream. Long runs, threads and
 * wide vectors have to give the same bytes as one page, one thread or one block at a time. The
 * interleave tests do the same for the reordering of bytes within a block.
 */
#include "store/pages/cipher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <numeric>

#include "platform/part_workers.h"
#include "store/pages/block_rounds.h"
#include "store/pages/built_in_key.h"
#include "store/pages/file_keys.h"
#include "store/pages/interleave.h"
#include "store/pages/key_page.h"
#include "store/pages/text_file.h"
#include "support/sample_bytes.h"

namespace ko::test {
namespace {

// Counts on from first and wraps after 255, so in a short buffer a byte's value tells its place.
Bytes CountingBytes(size_t size, uint8_t first = 0) {
  Bytes bytes(size);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

// The bytes 1 to 64. Changing them would void the fixed answers made from this key.
KeyBlock SampleKey() { return KeyBlock::Of(CipherMode::kKeystream, 64, CountingBytes(64, 1)); }

// Takes data by value because EncryptBuffer works in place, so the caller's plain bytes stay for
// the comparison.
Bytes Enciphered(const CipherState& state, Bytes data, uint32_t position) {
  EncryptBuffer(state, data, position);
  return data;
}

TEST(CipherTest, StateOfAKeyIsTheKnownOne) {
  const CipherState state = MakeCipherState(SampleKey());
  EXPECT_EQ(state.mode(), CipherMode::kKeystream);
  EXPECT_EQ(ToBytes(state.base()),
            FromHex("0098a54f2731dfc3c63c4d2b979f91656281e8192134c6fbfb96e2e50f2f252c50acb0eb7a4068"
                    "9c602b43caf59d699bfcba25eba398f3cbe347b994fe52e05ca26277ad9efe5b273723d1538ada"
                    "15ca91dd9b988d4f2d1a4c55"));
}

TEST(CipherTest, PagesGiveTheKnownAnswers) {
  const CipherState sample = MakeCipherState(SampleKey());
  // The position is part of the answer: the sample state gives three results for the same 32
  // bytes. 0xFFFFFE00 lies 512 bytes below the end of the 32-bit range. The last two states are
  // derived from the sample.
  const struct {
    CipherState state;
    uint32_t position;
    std::string_view start;
  } cases[] = {
      {sample, 0x400, "285847ce7cd07c6bd653ee39c57506766d9bb17f96751d7c905913bd0dcfe26e"},
      {sample, 0x10200, "b471fd595fc623e242456ee87c91e047b6f50bcedac052320faa8c946bf24f34"},
      {sample, 0xFFFFFE00, "608ae68dc6edc0935e673a974d166e4e38a42da00644c6360054f73eb4c34ac9"},
      {MailboxKeyPageCipher(sample), 0x200,
       "33b47fa73cd020dd30725590a7cdf7b748eeba1b836e968f17965e41978aff12"},
      {TextFileCipher(sample), 0x400,
       "6d637b471c8c4f7f469ca8130f03a896e7912dd7a18b72db08efa707debe2e2e"},
  };
  for (const auto& known : cases) {
    EXPECT_EQ(Enciphered(known.state, CountingBytes(32), known.position), FromHex(known.start));
  }
  // The starts above reach 32 bytes; this looks at the end of a whole page.
  EXPECT_EQ(ToBytes(ByteView(Enciphered(sample, Bytes(kPageSize), 0x600)).last(16)),
            FromHex("917ad64da47ca0389abb026f4f8cd77a"));
}

TEST(CipherTest, DefaultBuiltInKeyGivesTheKnownAnswers) {
  // The answers depend on the built-in key, so a build with a different one cannot meet them.
  if (!KO_BUILT_IN_KEY_IS_DEFAULT) GTEST_SKIP() << "this build has a key of its own";

  EXPECT_EQ(ToBytes(BuiltInCipher().base()),
            FromHex("0092f8b7346cf9fec1c45867542ea44250f7ebefba877b348a4c54dab934fdf385833ca3f2a9ef"
                    "267194e3fe085015616f164876111ad1cb5681623e02a4c764147e09ee51968cb8ca3094a51e04"
                    "60913f015f9edc5695f1878a"));
  EXPECT_EQ(Enciphered(BuiltInCipher(), CountingBytes(32), kKeyPageOffset),
            FromHex("7a2d7ae939c0e742fcf69aa77111decfcbecb2d303b32c76c1319a3f9d5a6fe6"));
  EXPECT_EQ(ToBytes(ApplyKeyMask(SampleKey()).bytes),
            FromHex("e04b7743aa552695727d98e394d5616cfea19b298779af4717ef98a8ba0021ca4a6dadca4b7ae0"
                    "c2a385788c6bb7deeb27b7242df9ebb9da34c97fdf0684d99c5400"));
  Bytes secret = ToBytes(AsBytes("SECRET"));
  ScrambleWithBuiltInKey(secret);
  EXPECT_EQ(secret, FromHex("4ed6feb32b08"));
}

TEST(CipherTest, BlockRoundsGiveTheKnownAnswers) {
  const struct {
    std::string_view key, plain, enciphered;
  } cases[] = {
      {"df3bca36f17c1aec45a5b9c726ebad258b2aecb7ac509d4c22cd479ba8d50cb5", "0000000000000000",
       "ceef2c86f2490752"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "0123456789abcdef",
       "f0ca70f725493558"},
  };
  for (const auto& known : cases) {
    // Zeroed first, so whatever the 32 key bytes do not reach is the same on each run.
    CipherState::Base base{};
    CopyBytes(FromHex(known.key), base);
    Bytes block = FromHex(known.plain);
    RunBlockRounds(base, CipherDirection::kEncipher, block);
    EXPECT_EQ(block, FromHex(known.enciphered));
    // Works on the block enciphered just above and must bring back the plain bytes.
    RunBlockRounds(base, CipherDirection::kDecipher, block);
    EXPECT_EQ(block, FromHex(known.plain));
  }
}

// The rounds take many blocks at once, each in its own column of vectors.
TEST(CipherTest, BlockRoundsInEitherVectorsTakeEachBlockOnItsOwn) {
  CipherState::Base base{};
  CopyBytes(NoiseBytes(base.size(), 7), base);
  // 101 blocks of 8 bytes do not fill a whole number of vectors of either size, so a remainder is
  // left over. The 3 extra bytes are too short for a block and must stay as they are.
  const Bytes plain = NoiseBytes(101 * kCipherBlockSize + 3);
  for (const size_t vector_size : {16, 32}) {
    Bytes run = plain;
    if (!RunBlockRoundsInVectorsOf(vector_size, base, CipherDirection::kEncipher, run)) {
      std::cout << "this processor has no vectors of " << vector_size << " bytes\n";
      continue;
    }
    for (size_t at = 0; at + kCipherBlockSize <= plain.size(); at += kCipherBlockSize) {
      Bytes block = ToBytes(ByteView(plain).subspan(at, kCipherBlockSize));
      RunBlockRounds(base, CipherDirection::kEncipher, block);
      ASSERT_EQ(block, ToBytes(ByteView(run).subspan(at, kCipherBlockSize)))
          << vector_size << " " << at;
    }
    EXPECT_EQ(ToBytes(ByteView(run).last(3)), ToBytes(ByteView(plain).last(3)));
    ASSERT_TRUE(RunBlockRoundsInVectorsOf(vector_size, base, CipherDirection::kDecipher, run));
    EXPECT_EQ(run, plain) << vector_size;
  }
}

TEST(CipherTest, RunOfAnyLengthEqualsItsPagesOneByOneAndDeciphers) {
  for (const CipherMode mode : {CipherMode::kKeystream, CipherMode::kKeystreamAndRounds}) {
    const CipherState state = MakeCipherState(SampleKey()).WithMode(mode);
    // Steps of 523 bring sizes that end inside a page and inside a block, and the first size is 0.
    for (size_t size = 0; size < 70 * kPageSize; size += 523) {
      const Bytes plain = NoiseBytes(size);
      Bytes by_page = plain;
      for (uint32_t at = 0; at < size; at += kPageSize) {
        const size_t length = std::min<size_t>(kPageSize, size - at);
        // Runs beyond 0x1000 bytes cross position 0x10000 here, so a carry into the upper half of
        // the position is covered.
        EncryptBuffer(state, MutableByteView(by_page).subspan(at, length), 0xF000 + at);
      }
      ASSERT_EQ(Enciphered(state, plain, 0xF000), by_page) << size;
      DecryptBuffer(state, by_page, 0xF000);
      ASSERT_EQ(by_page, plain) << size;
    }
  }
  // A default state hands the bytes back unchanged.
  EXPECT_EQ(Enciphered(CipherState(), CountingBytes(40), 0), CountingBytes(40));
}

// A long run is split among threads in whole pages, its last part taking what is left.
TEST(CipherTest, RunSplitAmongWorkersEqualsItOnOneThread) {
  PartWorkers workers(3);
  for (const CipherMode mode : {CipherMode::kKeystream, CipherMode::kKeystreamAndRounds}) {
    const CipherState state = MakeCipherState(SampleKey()).WithMode(mode);
    // The sizes lie on both sides of 64 pages, some with part of a page at the end.
    for (const size_t size : {kPageSize, 63 * kPageSize + 40, 64 * kPageSize, 130 * kPageSize + 8,
                              131 * kPageSize, 1024 * kPageSize + 504}) {
      const Bytes plain = NoiseBytes(size);
      Bytes split = plain;
      EncryptBuffer(state, split, 0x40000, workers);
      ASSERT_EQ(split, Enciphered(state, plain, 0x40000)) << size;
      DecryptBuffer(state, split, 0x40000, workers);
      ASSERT_EQ(split, plain) << size;
    }
  }
}

// A reader may decipher only the front of its last page.
TEST(CipherTest, FrontOfAPageInWholeBlocksDeciphersAsInTheWholePage) {
  for (const CipherMode mode : {CipherMode::kKeystream, CipherMode::kKeystreamAndRounds}) {
    const CipherState state = MakeCipherState(SampleKey()).WithMode(mode);
    const Bytes plain = NoiseBytes(4 * kPageSize);
    const Bytes stored = Enciphered(state, plain, 0x2000);
    // All are multiples of 8. The rounds pass over a tail shorter than a block, so in that mode a
    // cut inside a block would decipher to something else than in the whole page.
    for (const size_t size : {8U, 32U, 40U, 152U, 504U, kPageSize + 40, 3 * kPageSize + 8}) {
      Bytes front = ToBytes(ByteView(stored).first(size));
      DecryptBuffer(state, front, 0x2000);
      ASSERT_EQ(front, ToBytes(ByteView(plain).first(size))) << size;
    }
  }
}

TEST(CipherTest, KeyFromTextGivesTheKnownAnswerInEitherCase) {
  auto key = KeyFromText("Post Office");
  EXPECT_EQ(key, KeyFromText("pOST oFFICE"));
  // Changes key in place, so the comparison of the two spellings has to come first.
  XorBytes(AsBytes(kKeySeedTable), key);
  EXPECT_EQ(ToBytes(ByteView(key).first(4)), FromHex("10019e7b"));
}

TEST(InterleaveTest, GatherReadsTheStripesInTheirOrderAndUndoesScatter) {
  Bytes block = CountingBytes(20);
  // Each byte holds its own place, so the result lists the places read: 0 and 17, then 7, then 14,
  // with steps of 17 inside a stripe.
  InterleaveBlocks(block, InterleaveDirection::kGather);
  EXPECT_THAT(block, testing::ElementsAre(0, 17, 7, 14, 4, 11, 1, 18, 8, 15, 5, 12, 2, 19, 9, 16, 6,
                                          13, 3, 10));

  const Bytes plain = NoiseBytes(2 * kInterleaveBlockSize + 100);
  Bytes data = plain;
  InterleaveBlocks(data, InterleaveDirection::kScatter);
  // The second byte of a block goes to place 17, counted from the start of that block and not of
  // the data.
  EXPECT_EQ(data[kInterleaveBlockSize + 17], plain[kInterleaveBlockSize + 1]);
  InterleaveBlocks(data, InterleaveDirection::kGather);
  EXPECT_EQ(data, plain);
}

// Whole blocks, short blocks and the shortest take three roads, in vectors of either width; all
// must visit the stripes alike.
TEST(InterleaveTest, EveryBlockVisitsEveryStripeInItsOrder) {
  // Each start is the one before plus 7, modulo 17: after 14 comes 21 - 17 = 4.
  constexpr std::array<size_t, 17> kOrder = {0,  7, 14, 4,  11, 1,  8, 15, 5,
                                             12, 2, 9,  16, 6,  13, 3, 10};
  for (const size_t size : {1, 16, 17, 18, 31, 32, 33, 100, 255, 256, 495, 497, 511, 512, 1024,
                            1024 + 64, 1024 + 300}) {
    const Bytes plain = NoiseBytes(size);
    Bytes scattered(plain.size());
    // Runs on across blocks, while position starts again in each. For size 18 the bytes 0, 1 and 2
    // go to places 0, 17 and 7; a start beyond the end of a short block takes nothing.
    size_t sequence = 0;
    for (size_t block = 0; block < plain.size(); block += kInterleaveBlockSize) {
      const size_t block_size = std::min(kInterleaveBlockSize, plain.size() - block);
      for (const size_t start : kOrder) {
        for (size_t position = start; position < block_size; position += kOrder.size()) {
          scattered[block + position] = plain[sequence++];
        }
      }
    }

    for (const size_t vector_size : {16, 32}) {
      Bytes data = plain;
      if (!InterleaveBlocksInVectorsOf(vector_size, data, InterleaveDirection::kScatter)) {
        std::cout << "this processor has no vectors of " << vector_size << " bytes\n";
        continue;
      }
      EXPECT_EQ(data, scattered) << size << " in vectors of " << vector_size;
      ASSERT_TRUE(InterleaveBlocksInVectorsOf(vector_size, data, InterleaveDirection::kGather));
      EXPECT_EQ(data, plain) << size << " in vectors of " << vector_size;
    }
    Bytes data = plain;
    InterleaveBlocks(data, InterleaveDirection::kScatter);
    EXPECT_EQ(data, scattered) << size;
  }
}

}  // namespace
}  // namespace ko::test
