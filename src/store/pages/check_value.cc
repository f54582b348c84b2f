#include "store/pages/check_value.h"

#include <array>
#include <cstddef>
#include <optional>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace ko {
namespace {

constexpr uint16_t kCrc16Polynomial = 0x1021;
constexpr uint32_t kCrc32Polynomial = 0xEDB88320;

// The CRC-16 takes this many bytes in one step, whose look-ups do not wait for each other.
constexpr size_t kCrc16Stride = 16;

// Entry [n][b] is what the byte b leaves in the register once n more bytes have followed it.
constexpr auto kCrc16Tables = [] {
  std::array<std::array<uint16_t, 256>, kCrc16Stride> tables{};
  for (uint32_t byte = 0; byte < 256; ++byte) {
    uint32_t crc = byte << 8;
    for (auto& table : tables) {
      for (int bit = 0; bit < 8; ++bit) crc = crc << 1 ^ ((crc & 0x8000) ? kCrc16Polynomial : 0);
      table[byte] = static_cast<uint16_t>(crc);
    }
  }
  return tables;
}();

constexpr auto kCrc32Table = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t byte = 0; byte < 256; ++byte) {
    uint32_t crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ ((crc & 1) ? kCrc32Polynomial : 0);
    table[byte] = crc;
  }
  return table;
}();

// One step over `count` bytes, from 2 to a stride; the register goes in with the first two.
template <typename Iterator>
uint16_t Crc16Step(uint16_t crc, Iterator& bytes, size_t count) {
  const uint16_t first = kCrc16Tables[count - 1][*bytes++ ^ crc >> 8];
  const uint16_t second = kCrc16Tables[count - 2][*bytes++ ^ (crc & 0xFF)];
  uint16_t others = 0;
  for (size_t i = 3; i <= count; ++i) others ^= kCrc16Tables[count - i][*bytes++];
  return first ^ second ^ others;
}

template <typename Iterator>
uint16_t Crc16ByTables(uint16_t crc, Iterator bytes, size_t count) {
  for (; count >= kCrc16Stride; count -= kCrc16Stride) crc = Crc16Step(crc, bytes, kCrc16Stride);
  if (count >= 2) return Crc16Step(crc, bytes, count);
  if (count == 1) crc = static_cast<uint16_t>(crc << 8 ^ kCrc16Tables[0][*bytes ^ crc >> 8]);
  return crc;
}

uint16_t Crc16ByTables(uint16_t crc, ByteView bytes, Crc16Order order) {
  return order == Crc16Order::kFromFirst ? Crc16ByTables(crc, bytes.begin(), bytes.size())
                                         : Crc16ByTables(crc, bytes.rbegin(), bytes.size());
}

#if defined(__x86_64__) || defined(__i386__)
#define KO_HAS_FOLDING 1

// Folding. The bytes are taken 16 at a time, each block as a polynomial of degree below 128 whose
// highest terms are its first byte. A block that n bits follow counts as its product with x^n,
// which may stand in for it as long as its remainder by the generator P is the same: so each
// 64-bit half is multiplied, without carries, by x^n mod P, of degree below 16, and the sum of the
// two products is again below 128. Four sums take every fourth block and wait on no one else's
// multiplications; they are joined at the end. The register that the tables would have after the
// bytes of a sum is the tables' register over the sum's own 16 bytes, taken from zero.

// x^n mod P.
constexpr uint64_t PowerModGenerator(size_t n) {
  uint32_t remainder = 1;
  for (size_t i = 0; i < n; ++i) {
    remainder <<= 1;
    if ((remainder & 0x10000) != 0) remainder ^= 0x10000 | kCrc16Polynomial;
  }
  return remainder;
}

constexpr size_t kFoldBlock = 16;
constexpr size_t kFoldSums = 4;
constexpr size_t kFoldBits = 8 * kFoldBlock;

// For a sum that `blocks` blocks follow, the factors of its lower and of its upper half.
struct Factors {
  uint64_t lower;
  uint64_t upper;
};

constexpr Factors FactorsFor(size_t blocks) {
  const size_t shift = blocks * kFoldBits;
  return {PowerModGenerator(shift), PowerModGenerator(shift + 64)};
}

#define KO_FOLDING [[gnu::target("pclmul,ssse3")]]

KO_FOLDING inline __m128i AsVector(Factors factors) {
  return _mm_set_epi64x(static_cast<int64_t>(factors.upper), static_cast<int64_t>(factors.lower));
}

KO_FOLDING inline __m128i TimesFactors(__m128i sum, __m128i factors) {
  return _mm_xor_si128(_mm_clmulepi64_si128(sum, factors, 0x00),
                       _mm_clmulepi64_si128(sum, factors, 0x11));
}

// Block `index` of the bytes in the order that they are summed, its first byte uppermost.
template <Crc16Order kOrder>
KO_FOLDING inline __m128i LoadBlock(ByteView bytes, size_t index) {
  if constexpr (kOrder == Crc16Order::kFromLast) {
    return _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(bytes.data() + bytes.size() - (index + 1) * kFoldBlock));
  } else {
    const __m128i reversed = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i block =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + index * kFoldBlock));
    return _mm_shuffle_epi8(block, reversed);
  }
}

template <Crc16Order kOrder>
KO_FOLDING uint16_t FoldCrc16(uint16_t crc, ByteView bytes) {
  const size_t blocks = bytes.size() / kFoldBlock;
  if (blocks < 2 * kFoldSums) return Crc16ByTables(crc, bytes, kOrder);

  // For the sums as they go along, and as they are joined: those of the sum that each has after it.
  constexpr Factors kAlong = FactorsFor(kFoldSums);
  constexpr std::array<Factors, kFoldSums - 1> kJoin = {FactorsFor(3), FactorsFor(2),
                                                        FactorsFor(1)};
  const __m128i along = AsVector(kAlong);
  __m128i sums[kFoldSums];  // NOLINT(modernize-avoid-c-arrays): std::array drops a vector type's
                            // attributes
  for (size_t i = 0; i < kFoldSums; ++i) sums[i] = LoadBlock<kOrder>(bytes, i);
  // The register's start counts as the first two bytes' own.
  sums[0] = _mm_xor_si128(sums[0], _mm_set_epi64x(static_cast<int64_t>(uint64_t{crc} << 48), 0));
  size_t next = kFoldSums;
  for (; next + kFoldSums <= blocks; next += kFoldSums) {
    for (size_t i = 0; i < kFoldSums; ++i) {
      sums[i] = _mm_xor_si128(TimesFactors(sums[i], along), LoadBlock<kOrder>(bytes, next + i));
    }
  }
  __m128i sum = sums[kFoldSums - 1];
  for (size_t i = 0; i + 1 < kFoldSums; ++i) {
    sum = _mm_xor_si128(sum, TimesFactors(sums[i], AsVector(kJoin[i])));
  }
  for (; next < blocks; ++next) {
    sum = _mm_xor_si128(TimesFactors(sum, AsVector(kJoin.back())), LoadBlock<kOrder>(bytes, next));
  }

  std::array<uint8_t, kFoldBlock> sum_bytes;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(sum_bytes.data()), sum);
  const uint16_t folded = Crc16ByTables(0, sum_bytes.rbegin(), kFoldBlock);
  const size_t done = blocks * kFoldBlock;
  const ByteView rest =
      kOrder == Crc16Order::kFromFirst ? bytes.subspan(done) : bytes.first(bytes.size() - done);
  return Crc16ByTables(folded, rest, kOrder);
}

bool ProcessorFolds() {
  static const bool folds = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
  return folds;
}
#else
#define KO_HAS_FOLDING 0
#endif

// Nullopt where the processor cannot fold.
std::optional<uint16_t> Crc16ByFolding(uint16_t crc, ByteView bytes, Crc16Order order) {
#if KO_HAS_FOLDING
  if (ProcessorFolds()) {
    return order == Crc16Order::kFromFirst ? FoldCrc16<Crc16Order::kFromFirst>(crc, bytes)
                                           : FoldCrc16<Crc16Order::kFromLast>(crc, bytes);
  }
#endif
  return std::nullopt;
}

uint16_t Crc16Update(uint16_t crc, ByteView bytes, Crc16Order order) {
  if (const std::optional<uint16_t> folded = Crc16ByFolding(crc, bytes, order)) return *folded;
  return Crc16ByTables(crc, bytes, order);
}

uint16_t PageCheckValueOf(ByteView page) {
  return static_cast<uint16_t>(
      ~Crc16Update(kCrc16Start, page.subspan(kCheckValueSize), Crc16Order::kFromLast));
}

}  // namespace

std::optional<uint16_t> Crc16UpdateBy(Crc16Way way, uint16_t crc, ByteView bytes,
                                      Crc16Order order) {
  return way == Crc16Way::kTables ? Crc16ByTables(crc, bytes, order)
                                  : Crc16ByFolding(crc, bytes, order);
}

void CheckValue::Add(ByteView bytes) { crc_ = Crc16Update(crc_, bytes, Crc16Order::kFromFirst); }

uint16_t CheckValueOf(ByteView bytes) {
  CheckValue check;
  check.Add(bytes);
  return check.value();
}

void SetPageCheckValue(MutableByteView page) { StoreU16(page, 0, PageCheckValueOf(page)); }

bool VerifyPageCheckValue(ByteView page) { return LoadU16(page) == PageCheckValueOf(page); }

uint32_t Crc32Update(ByteView bytes, uint32_t crc) {
  for (const uint8_t byte : bytes) crc = kCrc32Table[(crc ^ byte) & 0xFF] ^ crc >> 8;
  return crc;
}

}  // namespace ko
