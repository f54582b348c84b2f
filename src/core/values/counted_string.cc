#include "core/values/counted_string.h"

#include <algorithm>
#include <iterator>

namespace ko {

SubString& SubString::Assign(std::string_view text) {
  owner_.replace(start_, length_, text);
  length_ = text.size();
  return *this;
}

SubString Sub(CountedString& text, int32_t position, int32_t length) {
  const int64_t size = std::ssize(text);
  const int64_t start = std::clamp<int64_t>(position < 0 ? position + size : position, 0, size);
  const int64_t count = length < 0 ? size - start : std::min<int64_t>(length, size - start);
  return {text, static_cast<size_t>(start), static_cast<size_t>(count)};
}

}  // namespace ko
