// Vectors of bytes, for the parts of the cipher and of the interleave that turn blocks on their
// side: 16 bytes on every processor, and 32 on those that have them. Code that is written once for
// either width is compiled for both, and the processor chooses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace ko {

struct NarrowLanes {
  using Vector [[gnu::vector_size(16)]] = uint8_t;
};

struct WideLanes {
  using Vector [[gnu::vector_size(32)]] = uint8_t;
};

// A vector at any byte. A packed member keeps its alignment of 1 through templates, where an
// aligned type might not.
template <typename Vector>
struct [[gnu::packed, gnu::may_alias]] UnalignedVector {
  Vector bytes;
};

template <typename Vector>
[[gnu::always_inline]] inline void LoadVector(const uint8_t* at, Vector& vector) {
  vector = reinterpret_cast<const UnalignedVector<Vector>*>(at)->bytes;
}

template <typename Vector>
[[gnu::always_inline]] inline void StoreVector(const Vector& vector, uint8_t* at) {
  reinterpret_cast<UnalignedVector<Vector>*>(at)->bytes = vector;
}

// A function that works on wide lanes, called only where HasWideLanes() holds. Elsewhere it is
// compiled all the same, and never called.
#if defined(__x86_64__) || defined(__i386__)
#define KO_WIDE_LANES [[gnu::target("avx2")]]
inline bool HasWideLanes() { return __builtin_cpu_supports("avx2"); }
#else
#define KO_WIDE_LANES
inline bool HasWideLanes() { return false; }
#endif

// The widest vectors that the processor has, in bytes.
inline size_t WidestVectorSize() {
  return HasWideLanes() ? sizeof(WideLanes::Vector) : sizeof(NarrowLanes::Vector);
}

// Of a function compiled for both widths, the one for vectors of `vector_size` bytes; null for
// vectors that the processor lacks.
template <typename Function>
Function ForVectorSize(size_t vector_size, Function narrow, Function wide) {
  if (vector_size == sizeof(NarrowLanes::Vector)) return narrow;
  if (vector_size == sizeof(WideLanes::Vector) && HasWideLanes()) return wide;
  return nullptr;
}

// Processors interleave the elements of two vectors within each 16 bytes of them.
inline constexpr size_t kInterleavedLane = 16;

// Where byte `i` of the vector that interleaves two others comes from: their elements of
// `element` bytes in turn, from the lower or the upper half of each 16 bytes, the first vector's
// bytes numbered from 0 and the second's from `width`.
constexpr int InterleavedFrom(size_t width, size_t element, bool upper_halves, size_t i) {
  const size_t lane = i / kInterleavedLane * kInterleavedLane;
  const size_t within = i % kInterleavedLane;
  const size_t half = upper_halves ? kInterleavedLane / 2 : 0;
  const size_t from = lane + half + within / element / 2 * element + within % element;
  return static_cast<int>(from + within / element % 2 * width);
}

template <size_t kElement, typename Vector, size_t... kBytes>
[[gnu::always_inline]] inline void InterleaveLanes(Vector& first, Vector& second,
                                                   std::index_sequence<kBytes...> /*bytes*/) {
  constexpr size_t kWidth = sizeof(Vector);
  const Vector lower =
      __builtin_shufflevector(first, second, InterleavedFrom(kWidth, kElement, false, kBytes)...);
  second =
      __builtin_shufflevector(first, second, InterleavedFrom(kWidth, kElement, true, kBytes)...);
  first = lower;
}

// Makes `first` the interleaving of the lower halves of each 16 bytes of the two, and `second`
// that of the upper halves.
template <size_t kElement, typename Vector>
[[gnu::always_inline]] inline void InterleaveLanes(Vector& first, Vector& second) {
  InterleaveLanes<kElement>(first, second, std::make_index_sequence<sizeof(Vector)>());
}

}  // namespace ko
