/*
 * Lays a key out as the fixed-width bytes of a node and reads single parts back. A number takes
 * four bytes; a text takes a length byte, then its bytes padded to the part's length.
 * FitTextToPart alone decides how much of a text is kept, so a check against a stored part must go
 * through it too.
 */
#include "store/indexes/stored_key.h"

#include <algorithm>
#include <limits>

#include "platform/intl.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

// A text part starts with a byte that holds this bit and the number of bytes stored.
constexpr uint8_t kTextWasCut = 0x80;

// A text that is too long only by its terminator loses that, and so does not count as cut.
ByteView WithoutOverhangingTerminator(const KeyPart& part, ByteView text) {
  // One byte is taken by the length, so a part of length 5 has room for 4: "Anna\0" becomes "Anna"
  // and is whole.
  if (part.type == KeyType::kText && text.size() == part.length && text.back() == 0) {
    return text.first(text.size() - 1);
  }
  constexpr size_t kUnit = sizeof(char16_t);
  // Room in whole UTF-16 units: length 8 leaves 7 bytes, of which 6 are usable.
  const size_t unit_room = (part.length - 1) / kUnit * kUnit;
  if (part.is_wide() && text.size() == unit_room + kUnit && LoadU16(text, unit_room) == 0) {
    return text.first(unit_room);
  }
  return text;
}

void AppendStoredText(ByteWriter& writer, const KeyPart& part, StoredText stored) {
  // The size shares its byte with the flag and must stay below 0x80. Five bytes of a cut text give
  // 0x85.
  writer.U8(static_cast<uint8_t>(stored.text.size() | (stored.is_cut ? kTextWasCut : 0)));
  writer.Padded(stored.text, part.length - 1);
}

Result<uint8_t> HighestTextByte(const PostOfficeHandle& post_office, const KeyPart& part) {
  if (!part.is_language_aware()) return std::numeric_limits<uint8_t>::max();
  KO_ASSIGN_OR_RETURN(const uint16_t highest,
                      post_office.intl().qvIntlHighestChar(CodePageOfPart(post_office, part)));
  return static_cast<uint8_t>(highest);
}

}  // namespace

StoredText StoredTextOf(const KeyPart& part, ByteView key) {
  const uint8_t length_byte = key[part.offset];
  // The remainder drops the flag, 0x85 to 5. The minimum keeps a wrong length from reaching into
  // the next part.
  const size_t size = std::min<size_t>(length_byte % kTextWasCut, part.length - 1);
  return {key.subspan(part.offset + 1, size), (length_byte & kTextWasCut) != 0};
}

uint16_t CodePageOfPart(const PostOfficeHandle& post_office, const KeyPart& part) {
  const bool is_store_text = part.type == KeyType::kText || part.is_hashed();
  return is_store_text ? post_office.text_settings().store_code_page : kCodePageUtf16;
}

Result<StoredText> FitTextToPart(const PostOfficeHandle& post_office, const KeyPart& part,
                                 ByteView text) {
  text = WithoutOverhangingTerminator(part, text);
  size_t room = part.length - 1;
  if (text.size() <= room) return StoredText{text, false};
  // Here the library picks the place of the cut; other parts are cut at the last byte that fits.
  if (part.is_language_aware()) {
    KO_ASSIGN_OR_RETURN(
        room, post_office.intl().qvIntlSplitStr(CodePageOfPart(post_office, part), text, room));
  }
  return StoredText{text.first(room), true};
}

Result<Bytes> EncodeKey(const PostOfficeHandle& post_office, const KeyDefinition& definition,
                        const Key& key) {
  Bytes encoded;
  encoded.reserve(definition.key_length);
  ByteWriter writer(encoded);
  for (size_t i = 0; i < definition.parts.size(); ++i) {
    // Parts are written back to back, so their offsets must follow from the lengths before them.
    const KeyPart& part = definition.parts[i];
    if (part.is_number()) {
      writer.U32(key[i].number);
    } else {
      KO_ASSIGN_OR_RETURN(const StoredText stored, FitTextToPart(post_office, part, key[i].text));
      AppendStoredText(writer, part, stored);
    }
  }
  return encoded;
}

Result<Bytes> SentinelKey(const PostOfficeHandle& post_office, const KeyDefinition& definition) {
  Key key(definition.parts.size());
  for (size_t i = 0; i < key.size(); ++i) {
    const KeyPart& part = definition.parts[i];
    // A descending part keeps its initial zero or empty text, the lowest value.
    if (!part.is_ascending()) continue;
    if (part.is_number()) {
      key[i].number = std::numeric_limits<uint32_t>::max();
    } else {
      KO_ASSIGN_OR_RETURN(const uint8_t fill, HighestTextByte(post_office, part));
      // This fills the room exactly, so the sentinel's text is not marked as cut.
      key[i].text.assign(part.length - 1, fill);
    }
  }
  return EncodeKey(post_office, definition, key);
}

}  // namespace ko
