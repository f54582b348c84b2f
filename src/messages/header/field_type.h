// The types of the tagged fields of a message header, and the sets by which they are asked for.
#pragma once

#include <bit>
#include <cstdint>

namespace ko {

// A stored header may hold any code from 1 to kHighestFieldType. docs/formats.md gives their data.
enum class FieldType : uint8_t {
  kSender = 1,
  kTo = 3,
  kToMarked = 4,
  kSubject = 5,
  kItemEntry = 6,
  kItemTitle = 7,
  kFolder = 8,
  kBoard = 9,
  kToList = 10,
  kCc = 11,
  kCcMarked = 12,
  kCcList = 13,
  kReceiptRequested = 14,
  kLocation = 15,
  kMention = 16,
  kBlind = 17,
  kBlindMarked = 18,
  kEnclosure = 19,
  kComment = 20,
  kFlag1 = 21,
  kPriority = 22,
  kFlagsWord = 28,
  kSenderProgram = 29,
  kHidden = 30,
  kAuthor = 31,
  kSubjectCodePage = 32,
  kItemCodePage = 33,
  kMessageId = 34,
  kConversationId = 35,
  kOnBehalfOf = 36,
  kItemNumber = 37,
  kNumber1 = 38,
  kText1 = 39,
  kText2 = 41,
  kNumber2 = 42,
  kFlag2 = 43,
  kNumber3 = 44,
  kNumber4 = 45,
  kNumber5 = 46,
  kNumber6 = 47,
  kItemText = 48,
  kCodePage = 49,
  kHiddenItemTitle = 51,
  kPendingMarker = 52,
  kFlag3 = 53,
  kDoneMarker = 54,
  kHiddenItemEntry = 55,
};

inline constexpr uint32_t kHighestFieldType = 127;

// A type set is a number that callers use too, as a mask, a recipient's kind or an attribute's id.
// Codes below 27 are single bits that combine. A higher code stands alone, beside this bit.
inline constexpr uint32_t kSingleCodeBit = 0x08000000;

constexpr uint32_t TypeSetOfCode(FieldType type) {
  constexpr uint32_t kFirstSingleCode = 27;
  const auto code = static_cast<uint32_t>(type);
  if (code == 0) return 0;
  return code < kFirstSingleCode ? 1U << code : kSingleCodeBit + code;
}

// The highest code of the set, or 0. It need not be one that a field can have.
constexpr uint32_t CodeOfTypeSet(uint32_t set) {
  if ((set & kSingleCodeBit) != 0) return set & UINT16_MAX;
  const uint32_t above_bit_0 = (set & (kSingleCodeBit - 1)) >> 1;
  return static_cast<uint32_t>(std::bit_width(above_bit_0));
}

constexpr bool TypeSetsOverlap(uint32_t a, uint32_t b) {
  return ((a | b) & kSingleCodeBit) != 0 ? a == b : (a & b) != 0;
}

class TypeSet {
 public:
  // 0 names every type.
  constexpr explicit TypeSet(uint32_t bits) : bits_(bits) {}
  // NOLINTNEXTLINE(google-explicit-constructor): `record.FindField(FieldType::kSender)`.
  constexpr TypeSet(FieldType type) : bits_(TypeSetOfCode(type)) {}

  constexpr uint32_t bits() const { return bits_; }
  constexpr bool Contains(FieldType type) const {
    return bits_ == 0 || TypeSetsOverlap(bits_, TypeSetOfCode(type));
  }

 private:
  uint32_t bits_;
};

// Only for types below 27.
constexpr TypeSet operator|(TypeSet a, TypeSet b) { return TypeSet(a.bits() | b.bits()); }
constexpr TypeSet operator|(FieldType a, FieldType b) { return TypeSet(a) | TypeSet(b); }

inline constexpr TypeSet kBlindTypes = FieldType::kBlind | FieldType::kBlindMarked;
inline constexpr TypeSet kListTypes = FieldType::kToList | FieldType::kCcList;
// The recipients that can be marked, and what they are then.
inline constexpr TypeSet kUnmarkedTypes = FieldType::kTo | FieldType::kCc | FieldType::kBlind;
inline constexpr TypeSet kMarkedTypes =
    FieldType::kToMarked | FieldType::kCcMarked | FieldType::kBlindMarked;

// Hidden or not.
constexpr bool IsItemTitle(FieldType type) {
  return type == FieldType::kItemTitle || type == FieldType::kHiddenItemTitle;
}
constexpr bool IsItemEntry(FieldType type) {
  return type == FieldType::kItemEntry || type == FieldType::kHiddenItemEntry;
}
// Whether the field says where other bytes of the message lie.
constexpr bool LocatesData(FieldType type) {
  return IsItemEntry(type) || type == FieldType::kEnclosure;
}

// Markers may stand anywhere among the locations and the comment that follow a name.
constexpr bool IsGroupMarker(FieldType type) {
  return type == FieldType::kHidden || type == FieldType::kPendingMarker ||
         type == FieldType::kDoneMarker;
}
constexpr bool IsGroupMember(FieldType type) {
  return type == FieldType::kLocation || type == FieldType::kComment || IsGroupMarker(type);
}

// Whether such fields are only ever looked for in front of the recipient block.
bool IsHeaderPartType(TypeSet types);

}  // namespace ko
