// Runs of bytes, and the little-endian numbers in them. Every stored format is read and written
// through these.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ko {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;
using MutableByteView = std::span<uint8_t>;

inline ByteView AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}
inline MutableByteView AsMutableBytes(std::string& text) {
  return {reinterpret_cast<uint8_t*>(text.data()), text.size()};
}
inline std::string_view AsText(ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
inline Bytes ToBytes(ByteView bytes) { return {bytes.begin(), bytes.end()}; }

// The text before the first NUL, or all of it when there is none.
inline std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

// Whether `length` bytes from `offset` lie within `size`, without a sum that could wrap.
constexpr bool FitsWithin(uint64_t offset, uint64_t length, uint64_t size) {
  return offset <= size && length <= size - offset;
}

// Copies as much of `from` as `to` holds, and answers how much that was.
inline size_t CopyBytes(ByteView from, MutableByteView to) {
  const size_t count = std::min(from.size(), to.size());
  std::copy_n(from.begin(), count, to.begin());
  return count;
}

// XORs `from` into `to`, as far as the shorter of the two goes.
inline void XorBytes(ByteView from, MutableByteView to) {
  const size_t count = std::min(from.size(), to.size());
  for (size_t i = 0; i < count; ++i) to[i] ^= from[i];
}

// How many bytes the two have in common from their starts: a word at a time, then a byte.
inline size_t CommonPrefixLength(ByteView a, ByteView b) {
  const size_t common = std::min(a.size(), b.size());
  size_t same = 0;
  for (; same + sizeof(uint64_t) <= common; same += sizeof(uint64_t)) {
    uint64_t from_a = 0;
    uint64_t from_b = 0;
    std::memcpy(&from_a, a.data() + same, sizeof(from_a));
    std::memcpy(&from_b, b.data() + same, sizeof(from_b));
    if (from_a != from_b) break;
  }
  while (same < common && a[same] == b[same]) ++same;
  return same;
}

// The loads and stores are for offsets that the caller has checked or that a layout fixes; one out
// of bounds is a bug and ends the process. Where the data decide the offsets, use `ByteReader`.

constexpr uint16_t LoadU16(ByteView bytes, size_t offset = 0) {
  if (!FitsWithin(offset, 2, bytes.size())) std::abort();
  const uint8_t* at = bytes.data() + offset;
  return static_cast<uint16_t>(at[0] | at[1] << 8);
}

constexpr uint32_t LoadU32(ByteView bytes, size_t offset = 0) {
  if (!FitsWithin(offset, 4, bytes.size())) std::abort();
  const uint8_t* at = bytes.data() + offset;
  return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

constexpr void StoreU16(MutableByteView bytes, size_t offset, uint16_t value) {
  if (!FitsWithin(offset, 2, bytes.size())) std::abort();
  uint8_t* at = bytes.data() + offset;
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

constexpr void StoreU32(MutableByteView bytes, size_t offset, uint32_t value) {
  if (!FitsWithin(offset, 4, bytes.size())) std::abort();
  uint8_t* at = bytes.data() + offset;
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
  at[2] = static_cast<uint8_t>(value >> 16);
  at[3] = static_cast<uint8_t>(value >> 24);
}

// Reads untrusted bytes from front to back. A read past the end gives zero or an empty run and
// clears `ok()` for good, so that a parser tests once, after its last read.
class ByteReader {
 public:
  explicit ByteReader(ByteView bytes) : rest_(bytes) {}

  uint8_t U8() { return Has(1) ? Take(1)[0] : 0; }
  uint16_t U16() { return Has(2) ? LoadU16(Take(2)) : 0; }
  uint32_t U32() { return Has(4) ? LoadU32(Take(4)) : 0; }

  ByteView Take(size_t count) {
    if (!Has(count)) return {};
    const ByteView taken = rest_.first(count);
    rest_ = rest_.subspan(count);
    return taken;
  }

  ByteView rest() const { return rest_; }
  bool AtEnd() const { return rest_.empty(); }
  bool ok() const { return ok_; }

 private:
  bool Has(size_t count) {
    if (count > rest_.size()) {
      ok_ = false;
      rest_ = {};
    }
    return ok_;
  }

  ByteView rest_;
  bool ok_ = true;
};

// Appends numbers and runs to a buffer.
class ByteWriter {
 public:
  explicit ByteWriter(Bytes& out) : out_(out) {}

  ByteWriter& U8(uint8_t value) {
    out_.push_back(value);
    return *this;
  }
  ByteWriter& U16(uint16_t value) {
    StoreU16(Grow(2), 0, value);
    return *this;
  }
  ByteWriter& U32(uint32_t value) {
    StoreU32(Grow(4), 0, value);
    return *this;
  }
  ByteWriter& Append(ByteView bytes) { return Padded(bytes, bytes.size()); }

  // Exactly `size` bytes: `bytes` cut to that, or filled up with zeros.
  ByteWriter& Padded(ByteView bytes, size_t size) {
    CopyBytes(bytes, Grow(size));
    return *this;
  }

 private:
  MutableByteView Grow(size_t count) {
    out_.resize(out_.size() + count);
    return MutableByteView(out_).last(count);
  }

  Bytes& out_;
};

}  // namespace ko
