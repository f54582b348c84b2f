// The containers of the object layer: vectors, and one that keeps its elements in order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ko {

template <typename T>
using GrowArray = std::vector<T>;
template <typename T>
using CollectionBase = std::vector<T>;
using KeyArray = std::vector<uint32_t>;

// Distinct elements in ascending order. It has no cursor: a walk names the key to step from, and a
// key that is not an element, such as one that was just removed, leads nowhere.
template <typename T>
class SortedArray {
 public:
  struct SearchResult {
    size_t position;  // of the element, or where it would be inserted
    bool found;
  };

  SearchResult BinarySearch(const T& key) const {
    const auto place = std::lower_bound(elements_.begin(), elements_.end(), key);
    return {static_cast<size_t>(place - elements_.begin()),
            place != elements_.end() && *place == key};
  }

  void InsertIfAbsent(const T& key) {
    const SearchResult search = BinarySearch(key);
    if (search.found) return;
    elements_.insert(elements_.begin() + static_cast<ptrdiff_t>(search.position), key);
  }

  size_t Count() const { return elements_.size(); }

  std::optional<T> First() const { return At(0); }
  std::optional<T> Last() const { return Before(elements_.size()); }

  // The element after or before `key`.
  std::optional<T> Next(const T& key) const {
    const SearchResult search = BinarySearch(key);
    return search.found ? At(search.position + 1) : std::nullopt;
  }
  std::optional<T> Prev(const T& key) const {
    const SearchResult search = BinarySearch(key);
    return search.found ? Before(search.position) : std::nullopt;
  }

 private:
  std::optional<T> At(size_t position) const {
    if (position >= elements_.size()) return std::nullopt;
    return elements_[position];
  }
  std::optional<T> Before(size_t position) const {
    return position == 0 ? std::nullopt : At(position - 1);
  }

  GrowArray<T> elements_;
};

using SortedKeyArray = SortedArray<uint32_t>;

}  // namespace ko
