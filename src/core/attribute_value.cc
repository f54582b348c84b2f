#include "core/attribute_value.h"

#include <cstring>

#include "core/values/code_page_text.h"

namespace ko {
namespace {

// A caller's numbers are in the machine's own order, and need not be aligned.
template <typename T>
T LoadNative(const void* address) {
  T number = 0;
  std::memcpy(&number, address, sizeof number);
  return number;
}

template <typename T>
void StoreNative(void* address, T number) {
  std::memcpy(address, &number, sizeof number);
}

}  // namespace

uint32_t AttributeValue::NumberFor(AttributeId id) const {
  return SizeFor(id) == sizeof(uint16_t) ? static_cast<uint16_t>(number_) : number_;
}

uint32_t AttributeValue::SizeFor(AttributeId id) const {
  const auto length = static_cast<uint32_t>(text_.size());
  switch (kind_) {
    case Kind::kNumber:
      return ValueTypeInId(id) == ValueType::kNumber16 ? sizeof(uint16_t) : sizeof(uint32_t);
    case Kind::kNumber16:
      return sizeof(uint16_t);
    case Kind::kText:
      return length + (IsUnicodeAttribute(id) ? 2 : 1);
    case Kind::kUtf16Text:
      return length + 2;
    case Kind::kBinary:
      break;
  }
  return length;
}

void AttributeValue::WriteTo(AttributeId id, void* buffer) const {
  const uint32_t size = SizeFor(id);
  if (!is_number()) {
    const MutableByteView out(static_cast<uint8_t*>(buffer), size);
    const MutableByteView terminator = out.subspan(CopyBytes(AsBytes(text_), out));
    std::fill(terminator.begin(), terminator.end(), uint8_t{0});
  } else if (size == sizeof(uint16_t)) {
    StoreNative(buffer, static_cast<uint16_t>(number_));
  } else {
    StoreNative(buffer, number_);
  }
}

uint32_t AttributeInput::Number() const {
  if (const auto* caller = std::get_if<CallerBuffer>(&value_)) {
    return ValueTypeInId(caller->id) == ValueType::kNumber16
               ? LoadNative<uint16_t>(caller->address)
               : LoadNative<uint32_t>(caller->address);
  }
  const auto* number = std::get_if<uint32_t>(&value_);
  return number != nullptr ? *number : 0;
}

uint16_t AttributeInput::Number16() const {
  const void* address = CallerAddress();
  return address != nullptr ? LoadNative<uint16_t>(address) : static_cast<uint16_t>(Number());
}

std::string_view AttributeInput::Text() const {
  if (const auto* caller = std::get_if<CallerBuffer>(&value_)) {
    return TerminatedText(caller->address,
                          IsUnicodeAttribute(caller->id) ? kCodePageUtf16 : kSessionCodePage);
  }
  const auto* text = std::get_if<std::string_view>(&value_);
  return text != nullptr ? *text : std::string_view();
}

std::string_view AttributeInput::Utf16Text() const {
  const void* address = CallerAddress();
  return address != nullptr ? TerminatedText(address, kCodePageUtf16) : Text();
}

ByteView AttributeInput::Binary(size_t size) const {
  const auto* bytes = static_cast<const uint8_t*>(CallerAddress());
  return bytes != nullptr ? ByteView(bytes, size) : AsBytes(Text().substr(0, size));
}

void AttributeInput::ClearCallersNumber16() const {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): the caller's own variable
  if (void* address = const_cast<void*>(CallerAddress())) StoreNative(address, uint16_t{0});
}

const void* AttributeInput::CallerAddress() const {
  const auto* caller = std::get_if<CallerBuffer>(&value_);
  return caller != nullptr ? caller->address : nullptr;
}

}  // namespace ko
