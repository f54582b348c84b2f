#include "messages/filing/message_key.h"

#include <string>
#include <string_view>

#include "messages/message.h"

namespace ko {
namespace {

constexpr int kKeyHalfBits = 16;

// FNV-1a of the two texts with a slash between them, folded in half.
uint32_t KeyHalf(std::string_view first, std::string_view second) {
  constexpr uint32_t kOffsetBasis = 2166136261;
  constexpr uint32_t kPrime = 16777619;
  uint32_t hash = kOffsetBasis;
  const std::string text = std::string(first).append("/").append(second);
  for (const char c : text) {
    hash = (hash ^ static_cast<uint8_t>(c)) * kPrime;
  }
  return (hash ^ (hash >> kKeyHalfBits)) & UINT16_MAX;
}

// The three parts of a packed date or time, the largest first, in at least two digits each.
std::string PackedDigits(uint32_t word) {
  std::string digits;
  for (const int shift : {16, 8, 0}) {
    const uint32_t part = (word >> shift) & UINT8_MAX;
    digits += (part < 10 ? "0" : "") + std::to_string(part);
  }
  return digits;
}

std::string_view TextOrEmpty(const TaggedField* field) {
  return field != nullptr ? field->Text() : std::string_view();
}

}  // namespace

// The texts count as they are stored, so the key does not depend on the session that asks.
ApiResult<uint32_t> MessageKey(Message& message) {
  KO_ASSIGN_OR_RETURN(const auto header, message.HeaderBuffer());
  KO_ASSIGN_OR_RETURN(const RecordBuffer* const record, header->Record());
  const TaggedField* const sender = record->FindField(FieldType::kSender);
  const TaggedField* const location = record->FindInGroup(FieldType::kLocation, IdOf(sender));
  const std::string sent = PackedDigits(record->fixed().date) + PackedDigits(record->fixed().time);
  return KeyHalf(TextOrEmpty(location), sent) << kKeyHalfBits |
         KeyHalf(TextOrEmpty(sender), TextOrEmpty(record->FindField(FieldType::kSubject)));
}

}  // namespace ko
