// The string value of the object layer, and a stretch of one that can be replaced in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ko {

using CountedString = std::string;

// A stretch of a string. It is valid while nothing else changes that string.
class SubString {
 public:
  SubString(CountedString& owner, size_t start, size_t length)
      : owner_(owner), start_(start), length_(length) {}

  std::string_view Text() const { return {owner_.data() + start_, length_}; }

  // Replaces the stretch inside its owner, and covers the new text from then on.
  SubString& Assign(std::string_view text);

 private:
  CountedString& owner_;
  size_t start_;
  size_t length_;
};

// The stretch of `length` characters at `position`. A negative position counts from the end and a
// negative length reaches to it. Whatever lies outside the text is left out.
SubString Sub(CountedString& text, int32_t position, int32_t length);

}  // namespace ko
