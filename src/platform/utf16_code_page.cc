// UTF-16, little-endian. An odd last byte is no character, and is passed over.

#include "platform/code_page.h"
#include "platform/upper_case.h"

namespace ko {
namespace {

// Handles each two-byte unit by itself, even half of a surrogate pair; `WholeCharacters` alone
// looks at pairs.
class Utf16CodePage final : public CodePage {
 public:
  std::u16string Decode(ByteView text) const override {
    std::u16string units(UnitCount(text), 0);
    for (size_t i = 0; i < units.size(); ++i) units[i] = UnitAt(text, i);
    return units;
  }

  Bytes Encode(std::u16string_view units) const override {
    Bytes text(units.size() * kUnitSize);
    for (size_t i = 0; i < units.size(); ++i) StoreU16(text, i * kUnitSize, units[i]);
    return text;
  }

  void Normalize(MutableByteView text) const override {
    for (size_t i = 0; i < UnitCount(text); ++i) {
      // One unit replaces one unit, so the text is rewritten in place and keeps its length.
      // Surrogates lie above the table of capitals and come back unchanged.
      StoreU16(text, i * kUnitSize, CapitalOf(UnitAt(text, i)));
    }
  }

  int Compare(ByteView a, ByteView b) const override {
    const auto capitals = [](ByteView text) {
      return [text](size_t i) { return CapitalOf(UnitAt(text, i)); };
    };
    return ComparePadded(UnitCount(a), capitals(a), UnitCount(b), capitals(b));
  }

  uint16_t HighestCharacter() const override { return UINT16_MAX; }

  size_t WholeCharacters(ByteView text) const override {
    size_t count = UnitCount(text);
    // A high surrogate at the end lacks its other half, so it is left out. The bytes 41 00 3D D8
    // hold the units 0x0041 and 0xD83D, and the answer is 2 bytes.
    if (count > 0 && IsHighSurrogate(UnitAt(text, count - 1))) --count;
    return count * kUnitSize;
  }

 private:
  static constexpr size_t kUnitSize = sizeof(char16_t);

  static size_t UnitCount(ByteView text) { return text.size() / kUnitSize; }
  static char16_t UnitAt(ByteView text, size_t i) { return LoadU16(text, i * kUnitSize); }
};

}  // namespace

std::unique_ptr<CodePage> MakeUtf16CodePage() { return std::make_unique<Utf16CodePage>(); }

}  // namespace ko
