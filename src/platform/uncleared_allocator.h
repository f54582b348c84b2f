// An allocator for buffers that are filled as soon as they grow: a vector that uses it leaves the
// elements that it adds without arguments as they come, where the standard one clears them.
#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace ko {

template <typename T>
class UnclearedAllocator : public std::allocator<T> {
 public:
  static_assert(std::is_trivially_default_constructible_v<T>);

  UnclearedAllocator() = default;
  template <typename U>
  explicit UnclearedAllocator(const UnclearedAllocator<U>& /*other*/) {}

  template <typename U>
  void construct(U* place) {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

}  // namespace ko
