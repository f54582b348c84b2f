// Where things lie in a store file: a lock area, a key page, and then pages whose bodies, put end
// to end, make the file's logical space.
#pragma once

#include <array>
#include <cstdint>

namespace ko {

inline constexpr uint32_t kPageSize = 512;
inline constexpr uint32_t kLockAreaSize = kPageSize;
inline constexpr uint32_t kKeyPageOffset = kLockAreaSize;
inline constexpr uint32_t kFirstPageOffset = kKeyPageOffset + kPageSize;

// Inside a page, after its check value.
inline constexpr uint32_t kPageKindOffset = 2;
inline constexpr uint32_t kPageOwnerOffset = 4;
inline constexpr uint32_t kPageBodyOffset = 8;
inline constexpr uint32_t kPageBodySize = kPageSize - kPageBodyOffset;

inline constexpr uint32_t kHeaderPageNumber = 0;
// File offsets are 32 bits wide, and this page ends at 4 GiB.
inline constexpr uint32_t kLastPageNumber = 0x7FFFFD;
inline constexpr uint32_t kLogicalSpaceSize = (kLastPageNumber + 1) * kPageBodySize;

using PageImage = std::array<uint8_t, kPageSize>;

// As stored in a page. Bit 0 means record space, bit 1 page space, and bit 2 a leaf.
enum class PageKind : uint16_t { kRecords = 1, kInnerNode = 2, kLeafNode = 6 };

constexpr uint32_t FileOffsetOfPage(uint32_t page) { return kFirstPageOffset + page * kPageSize; }
constexpr uint32_t PageOfOffset(uint32_t logical_offset) { return logical_offset / kPageBodySize; }
constexpr uint32_t PositionInBody(uint32_t logical_offset) {
  return logical_offset % kPageBodySize;
}

// How many page bodies it takes to hold `size` bytes.
constexpr uint32_t PagesFor(uint32_t size) {
  return PageOfOffset(size) + (PositionInBody(size) != 0 ? 1 : 0);
}

}  // namespace ko
