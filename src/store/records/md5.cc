#include "store/records/md5.h"

#include <bit>

namespace ko {
namespace {

constexpr size_t kMd5BlockSize = 64;
constexpr size_t kMd5StepsPerRound = 16;

using Md5State = std::array<uint32_t, 4>;

constexpr Md5State kMd5Start = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

constexpr std::array<uint32_t, 64> kMd5Sines = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Step i of a round takes word (first_word + i * word_stride) mod 16 of the block.
struct Md5Round {
  uint32_t (*mix)(uint32_t, uint32_t, uint32_t);
  size_t first_word;
  size_t word_stride;
  std::array<int, 4> rotations;
};

constexpr std::array<Md5Round, 4> kMd5Rounds = {{
    {[](uint32_t b, uint32_t c, uint32_t d) { return (b & c) | (~b & d); }, 0, 1, {7, 12, 17, 22}},
    {[](uint32_t b, uint32_t c, uint32_t d) { return (b & d) | (c & ~d); }, 1, 5, {5, 9, 14, 20}},
    {[](uint32_t b, uint32_t c, uint32_t d) { return b ^ c ^ d; }, 5, 3, {4, 11, 16, 23}},
    {[](uint32_t b, uint32_t c, uint32_t d) { return c ^ (b | ~d); }, 0, 7, {6, 10, 15, 21}},
}};

void AddMd5Block(Md5State& state, ByteView block) {
  auto [a, b, c, d] = state;
  for (size_t step = 0; step < kMd5Sines.size(); ++step) {
    const Md5Round& round = kMd5Rounds[step / kMd5StepsPerRound];
    const size_t word = (round.first_word + step * round.word_stride) % kMd5StepsPerRound;
    const uint32_t sum = a + round.mix(b, c, d) + kMd5Sines[step] + LoadU32(block, 4 * word);
    a = d;
    d = c;
    c = b;
    b += std::rotl(sum, round.rotations[step % 4]);
  }
  state = {state[0] + a, state[1] + b, state[2] + c, state[3] + d};
}

// The message, a one bit, zeros, and the message's length in bits: a whole number of blocks.
Bytes PaddedForMd5(ByteView message) {
  const uint64_t bits = uint64_t{message.size()} * 8;
  Bytes padded = ToBytes(message);
  ByteWriter writer(padded);
  writer.U8(0x80);
  while ((padded.size() + sizeof bits) % kMd5BlockSize != 0) writer.U8(0);
  writer.U32(static_cast<uint32_t>(bits)).U32(static_cast<uint32_t>(bits >> 32));
  return padded;
}

}  // namespace

Md5Digest Md5(ByteView message) {
  const Bytes padded = PaddedForMd5(message);
  Md5State state = kMd5Start;
  for (size_t at = 0; at < padded.size(); at += kMd5BlockSize) {
    AddMd5Block(state, ByteView(padded).subspan(at, kMd5BlockSize));
  }
  Md5Digest digest{};
  for (size_t i = 0; i < state.size(); ++i) StoreU32(digest, 4 * i, state[i]);
  return digest;
}

std::string Md5HexDigest(std::string_view text) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string hex;
  for (const uint8_t byte : Md5(AsBytes(UpToNul(text)))) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

}  // namespace ko
