// Single-byte and double-byte code pages, as tables in both directions.

#include <array>
#include <vector>

#include "platform/code_page.h"
#include "platform/upper_case.h"

namespace ko {
namespace {

constexpr size_t kByteValues = 0x100;
constexpr size_t kUnitValues = 0x10000;

// Nothing lower is the second byte of a character, so a stray first byte never swallows a NUL.
constexpr uint8_t kLowestTrailByte = 0x30;

// A "code" is a character's one byte, or its two bytes with the first one high.
class TableCodePage final : public CodePage {
 public:
  explicit TableCodePage(const CharacterDecoder& decoder) {
    for (size_t value = 0; value < kByteValues; ++value) {
      const auto byte = static_cast<uint8_t>(value);
      if (const auto unit = decoder(ByteView(&byte, 1))) {
        Learn(byte, *unit);
      } else {
        LearnPairs(byte, decoder);
      }
    }
    for (size_t byte = 0; byte < kByteValues; ++byte) capitals_[byte] = CapitalByte(byte);
  }

  std::u16string Decode(ByteView text) const override {
    std::u16string units;
    units.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      size_t code = text[i];
      if (IsPairAt(text, i)) code = code << 8 | text[++i];
      units += units_[code];
    }
    return units;
  }

  Bytes Encode(std::u16string_view units) const override {
    Bytes text;
    text.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
      const uint16_t code = codes_[Has(units[i]) ? units[i] : kMissingCharacter];
      if (code >= kByteValues) text.push_back(static_cast<uint8_t>(code >> 8));
      text.push_back(static_cast<uint8_t>(code));
      if (IsHighSurrogate(units[i]) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) ++i;
    }
    return text;
  }

  void Normalize(MutableByteView text) const override {
    for (size_t i = 0; i < text.size(); ++i) {
      if (IsPairAt(text, i)) {
        ++i;
      } else {
        text[i] = capitals_[text[i]];
      }
    }
  }

  int Compare(ByteView a, ByteView b) const override {
    if (!IsDoubleByte()) {
      // Equal bytes have equal capitals, so the order is decided where the bytes first differ.
      const size_t same = CommonPrefixLength(a, b);
      a = a.subspan(same);
      b = b.subspan(same);
      const auto capitals = [this](ByteView text) {
        return [this, text](size_t i) { return capitals_[text[i]]; };
      };
      return ComparePadded(a.size(), capitals(a), b.size(), capitals(b));
    }
    // Whether a byte is a letter depends on the bytes before it.
    const auto normalized = [this](ByteView text) {
      Bytes copy = ToBytes(text);
      Normalize(copy);
      return [copy = std::move(copy)](size_t i) { return copy[i]; };
    };
    return ComparePadded(a.size(), normalized(a), b.size(), normalized(b));
  }

  uint16_t HighestCharacter() const override {
    uint16_t byte = UINT8_MAX;
    while (capitals_[byte] != byte) --byte;
    return byte;
  }

  size_t WholeCharacters(ByteView text) const override {
    size_t next = 0;
    while (next + 1 < text.size()) next += IsPairAt(text, next) ? 2U : 1U;
    return next < text.size() && is_lead_byte_[text[next]] ? next : text.size();
  }

 private:
  bool IsDoubleByte() const { return units_.size() > kByteValues; }
  bool Has(char16_t unit) const { return unit == 0 || codes_[unit] != 0; }

  bool IsPairAt(ByteView text, size_t i) const {
    return is_lead_byte_[text[i]] && i + 1 < text.size() && text[i + 1] >= kLowestTrailByte;
  }

  // Of two codes for one character, the lower is the one that is written.
  void Learn(uint16_t code, char16_t unit) {
    units_[code] = unit;
    if (!Has(unit) || code < codes_[unit]) codes_[unit] = code;
  }

  void LearnPairs(uint8_t lead, const CharacterDecoder& decoder) {
    for (size_t trail = kLowestTrailByte; trail < kByteValues; ++trail) {
      const auto unit = decoder(std::array{lead, static_cast<uint8_t>(trail)});
      if (!unit) continue;
      is_lead_byte_[lead] = true;
      units_.resize(kUnitValues, kMissingCharacter);
      Learn(static_cast<uint16_t>(size_t{lead} << 8 | trail), *unit);
    }
  }

  uint8_t CapitalByte(size_t byte) const {
    const char16_t unit = units_[byte];
    const char16_t capital = CapitalOf(unit);
    const bool may_change = !IsDoubleByte() || (byte >= 'a' && byte <= 'z');
    const bool changes = may_change && capital != unit && Has(capital);
    return static_cast<uint8_t>(changes ? codes_[capital] : byte);
  }

  std::vector<char16_t> units_ = std::vector<char16_t>(kByteValues, kMissingCharacter);  // by code
  std::vector<uint16_t> codes_ = std::vector<uint16_t>(kUnitValues);                     // by unit
  std::array<bool, kByteValues> is_lead_byte_{};
  std::array<uint8_t, kByteValues> capitals_{};
};

}  // namespace

std::unique_ptr<CodePage> MakeTableCodePage(const CharacterDecoder& decoder) {
  return std::make_unique<TableCodePage>(decoder);
}

}  // namespace ko
