// The values of attributes as the engine sees them. A handle gives an `AttributeValue` and takes an
// `AttributeInput`; these two are all that ever touches the untyped buffer of a caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/api_error.h"
#include "ko/attributes.h"
#include "platform/bytes.h"

namespace ko {

// One of the KO_ATTR_ numbers.
using AttributeId = uint32_t;

enum class ValueType : uint32_t {
  kNone = 0,
  kText = KO_VALUE_TEXT,
  kNumber16 = KO_VALUE_U16,
  kNumber32 = KO_VALUE_U32,
};

// The type that an id carries in its top bits. Header items and properties carry none.
constexpr ValueType ValueTypeInId(AttributeId id) {
  const uint32_t type = id & KO_VALUE_TYPE_MASK;
  const bool known = type == KO_VALUE_TEXT || type == KO_VALUE_U16 || type == KO_VALUE_U32;
  return known ? static_cast<ValueType>(type) : ValueType::kNone;
}

constexpr bool IsUnicodeAttribute(AttributeId id) {
  return id >= KO_ATTR_UNICODE_NAME && id <= KO_ATTR_UNICODE_COMMENTS;
}

// A number, a text or a run of bytes. A text is held without its terminator, UTF-16 as its bytes.
// How wide a number or a terminator is follows from the id that the value is written for.
class AttributeValue {
 public:
  static AttributeValue Number(uint32_t number) { return {Kind::kNumber, number, {}}; }
  static AttributeValue Flag(bool set) { return Number(set ? 1 : 0); }
  static AttributeValue Text(std::string text) { return {Kind::kText, 0, std::move(text)}; }
  static AttributeValue Binary(ByteView bytes) {
    return {Kind::kBinary, 0, std::string(AsText(bytes))};
  }
  // The answer of a read that succeeds and leaves the buffer alone.
  static AttributeValue Nothing() { return Binary({}); }
  // For ids that do not say that they are 16 bits wide, or UTF-16.
  static AttributeValue Number16(uint16_t number) { return {Kind::kNumber16, number, {}}; }
  static AttributeValue Utf16Text(std::string text) {
    return {Kind::kUtf16Text, 0, std::move(text)};
  }

  bool is_number() const { return kind_ == Kind::kNumber || kind_ == Kind::kNumber16; }
  // The number as a caller who asked for `id` gets it; 0 when the value is none.
  uint32_t NumberFor(AttributeId id) const;
  // The text or the bytes; empty for a number.
  const std::string& text() const& { return text_; }
  std::string text() && { return std::move(text_); }

  // How many bytes `WriteTo` writes.
  uint32_t SizeFor(AttributeId id) const;
  void WriteTo(AttributeId id, void* buffer) const;

 private:
  enum class Kind : uint8_t { kNumber, kNumber16, kText, kUtf16Text, kBinary };

  AttributeValue(Kind kind, uint32_t number, std::string text)
      : kind_(kind), number_(number), text_(std::move(text)) {}

  Kind kind_;
  uint32_t number_;
  std::string text_;
};

// These make the outcome of a read, of any layer, an attribute's answer:
// `return NumberValue(record.Number(tag))`.
template <ErrorCode E>
ApiResult<AttributeValue> NumberValue(const Expected<uint32_t, E>& number) {
  KO_RETURN_IF_ERROR(number);
  return AttributeValue::Number(*number);
}
template <ErrorCode E>
ApiResult<AttributeValue> FlagValue(const Expected<bool, E>& set) {
  KO_RETURN_IF_ERROR(set);
  return AttributeValue::Flag(*set);
}
template <ErrorCode E>
ApiResult<AttributeValue> TextValue(Expected<std::string, E> text) {
  KO_RETURN_IF_ERROR(text);
  return AttributeValue::Text(*std::move(text));
}

// A value that is to be set or searched for, from a caller or from the engine. It owns nothing, so
// it is a parameter and never a member. Only the handle knows which type the attribute has, and a
// caller's buffer is read as no more than that.
class AttributeInput {
 public:
  // `buffer` is not null.
  static AttributeInput FromCaller(AttributeId id, const void* buffer) {
    return AttributeInput(CallerBuffer{id, buffer});
  }
  // NOLINTBEGIN(google-explicit-constructor): `list.Match(KO_ATTR_NAME, name, KO_MATCH_EXACT)`.
  AttributeInput(uint32_t number) : value_(number) {}
  // Without a terminator. It may hold zeros, as a name in parts does.
  AttributeInput(std::string_view text) : value_(text) {}
  AttributeInput(const std::string& text) : value_(std::string_view{text}) {}
  template <size_t kSize>
  AttributeInput(const char (&literal)[kSize]) : value_(std::string_view(literal, kSize - 1)) {}
  // NOLINTEND(google-explicit-constructor)

  // 16 bits when the id says so, else 32.
  uint32_t Number() const;
  // Without its terminator; the bytes of UTF-16 when the id says so.
  std::string_view Text() const;
  // For ids that do not say that they are 16 bits wide, or UTF-16.
  uint16_t Number16() const;
  std::string_view Utf16Text() const;
  // A value of a fixed size. The engine passes one as a text, which may be shorter.
  ByteView Binary(size_t size) const;
  // For the attribute that takes a handle in place of a buffer. Null when the engine gave the
  // value.
  const void* CallerAddress() const;
  // Clears a caller's 16-bit value once it is taken, as a caller who sets a presence flag expects.
  // The exported prototype calls the value const, for every other attribute leaves it so.
  void ClearCallersNumber16() const;

 private:
  struct CallerBuffer {
    AttributeId id;
    const void* address;
  };

  explicit AttributeInput(CallerBuffer buffer) : value_(buffer) {}

  std::variant<uint32_t, std::string_view, CallerBuffer> value_;
};

}  // namespace ko
