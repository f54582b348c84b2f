/*
 * Reads a record's fields into a key, and recovers from the record what a stored key has lost. On
 * the way in, KeyInIndex tests type and criteria, and BuildRecordKey then collects one value per
 * part; one part without a value leaves the record without a key. On the way back, DecodeKey takes
 * numbers and uncut texts from the entry itself and opens the record only for a cut text. An empty
 * optional means that there is no key to be had, while a status reports a failure.
 */
#include "store/indexes/record_key.h"

#include <algorithm>
#include <utility>

#include "platform/intl.h"
#include "store/io/store_file.h"
#include "store/pages/check_value.h"
#include "store/post_office_handle.h"
#include "store/records/field_data.h"
#include "store/records/record_cursor.h"

namespace ko {
namespace {

AttributeDefinition BlockOfKeyType(KeyType type) {
  // Of all kinds, only Unicode is not read as it is stored.
  return {type == KeyType::kUnicode ? AttributeKind::kUnicode : AttributeKind::kText,
          AttributeDefinition::kBlockFlag};
}

// Empty when the record has neither the part's field nor its alternate.
Result<Bytes> ReadPartText(const KeyPart& part, const RecordCursor& record) {
  KO_ASSIGN_OR_RETURN(const auto own, IfPresent(record.FindField(part.tag)));
  // The part's own field wins even when its text is empty; the alternate is read only when that
  // field is absent.
  if (own) return ReadFieldData(record.file(), own->value, BlockOfKeyType(part.type));
  if (!part.has_alternate()) return Bytes();

  KO_ASSIGN_OR_RETURN(const auto alternate, IfPresent(record.FindField(part.alternate_tag)));
  if (!alternate) return Bytes();
  // The one pairing accepted is a kText alternate for a wide part, converted to UTF-16. The test
  // comes after the lookup, so only a record that has the alternate can fail it.
  if (part.alternate_type != KeyType::kText || !part.is_wide()) return Status::kBadAlternateField;
  return ReadConvertedText(record.file(), alternate->value, BlockOfKeyType(KeyType::kText),
                           kCodePageUtf16);
}

Result<std::optional<KeyValue>> ReadPartNumber(const KeyPart& part, const RecordCursor& record) {
  // The id comes from the cursor and is not looked up as a field.
  if (part.tag == FieldTag::kRecordId) return KeyValue{record.id()};
  KO_ASSIGN_OR_RETURN(auto entry, IfPresent(record.FindField(part.tag)));
  if (!entry && part.has_alternate()) {
    KO_ASSIGN_OR_RETURN(entry, IfPresent(record.FindField(part.alternate_tag)));
    if (entry && part.alternate_type != KeyType::kNumber) return Status::kBadAlternateField;
  }
  if (!entry) return std::nullopt;
  return KeyValue{entry->value};
}

Result<std::optional<KeyValue>> ReadPartValue(const KeyPart& part, const RecordCursor& record) {
  // A hashed part is stored as a number but made from a text, so it must go on to the text path.
  if (part.is_number() && !part.is_hashed()) return ReadPartNumber(part, record);
  KO_ASSIGN_OR_RETURN(Bytes text, ReadPartText(part, record));
  // This comes before the hashing, since an empty text would also yield a hash and the record
  // would be listed under it.
  if (text.empty()) return std::nullopt;
  if (!part.is_hashed()) return KeyValue{.text = std::move(text)};
  KO_ASSIGN_OR_RETURN(const uint32_t hash, HashKeyText(record.post_office(), text));
  return KeyValue{hash};
}

// Whether `text` would be stored as this part of `key`.
Result<bool> GivesStoredPart(const PostOfficeHandle& post_office, const KeyPart& part,
                             ByteView text, ByteView key) {
  if (part.is_hashed()) {
    KO_ASSIGN_OR_RETURN(const uint32_t hash, HashKeyText(post_office, text));
    return hash == StoredNumberOf(part, key);
  }
  KO_ASSIGN_OR_RETURN(const StoredText fitted, FitTextToPart(post_office, part, text));
  const StoredText stored = StoredTextOf(part, key);
  // The flag counts as much as the bytes. With room for 3 bytes, "abcdef" is kept as "abc" and
  // cut, which must not pass for an entry that holds "abc" whole.
  return fitted.is_cut == stored.is_cut && AsText(fitted.text) == AsText(stored.text);
}

}  // namespace

Result<std::optional<Key>> BuildRecordKey(const KeyDefinition& definition,
                                          const RecordCursor& record) {
  Key key;
  key.reserve(definition.parts.size());
  for (const KeyPart& part : definition.parts) {
    KO_ASSIGN_OR_RETURN(std::optional<KeyValue> value, ReadPartValue(part, record));
    if (!value) return std::nullopt;
    // Values stand in the order of the definition's parts; EncodeKey pairs the two by position.
    key.push_back(*std::move(value));
  }
  return key;
}

Result<std::optional<Key>> KeyInIndex(const KeyDefinition& definition, const RecordCursor& record) {
  if (!definition.Covers(record.type())) return std::nullopt;
  if (!definition.criteria.empty()) {
    KO_ASSIGN_OR_RETURN(const bool passes, EvaluateCriteria(definition.criteria, record));
    if (!passes) return std::nullopt;
  }
  return BuildRecordKey(definition, record);
}

Result<std::optional<Bytes>> DecodeKeyPart(StoreFile& file, const KeyPart& part,
                                           const IndexEntry& entry) {
  KO_ASSIGN_OR_RETURN(const auto record, RecordCursor::OpenAt(file, entry.record, entry.location));
  KO_ASSIGN_OR_RETURN(Bytes text, ReadPartText(part, record));
  // A field that has gone reads as an empty text. That fits uncut, so it never agrees with a cut
  // part.
  KO_ASSIGN_OR_RETURN(const bool agrees,
                      GivesStoredPart(file.post_office(), part, text, entry.key));
  if (!agrees) return std::nullopt;
  return text;
}

Result<std::optional<Key>> DecodeKey(StoreFile& file, const KeyDefinition& definition,
                                     const IndexEntry& entry) {
  Key key;
  key.reserve(definition.parts.size());
  for (const KeyPart& part : definition.parts) {
    if (part.is_number()) {
      // A hashed part yields its hash here, not the text behind it.
      key.push_back({StoredNumberOf(part, entry.key)});
    } else if (const StoredText stored = StoredTextOf(part, entry.key); !stored.is_cut) {
      // The text is copied because the entry points into its node. It may lack a terminator that
      // FitTextToPart dropped.
      key.push_back({.text = ToBytes(stored.text)});
    } else {
      KO_ASSIGN_OR_RETURN(std::optional<Bytes> text, DecodeKeyPart(file, part, entry));
      if (!text) return std::nullopt;
      key.push_back({.text = *std::move(text)});
    }
  }
  return key;
}

Bytes SwapNameParts(ByteView text) {
  const size_t first_size = UpToNul(AsText(text)).size() + 1;
  // Without a NUL, or with one only at the end, there is no second part: "Ann\0" gives 4 >= 4 and
  // is returned unchanged.
  if (first_size >= text.size()) return ToBytes(text);
  Bytes swapped;
  swapped.reserve(text.size());
  // For "Smith\0Ann\0", first_size is 6 and the size 10: 3 bytes "Ann", a space and the 6 bytes
  // "Smith\0" make 10 again.
  ByteWriter(swapped)
      .Append(text.subspan(first_size, text.size() - first_size - 1))
      .U8(' ')
      .Append(text.first(first_size));
  return swapped;
}

Result<uint32_t> HashKeyText(const PostOfficeHandle& post_office, ByteView text) {
  // The swap needs the NUL between the parts, so it precedes the normalizing. Stored hashes depend
  // on both steps, and a change to either would stop searches from matching them.
  Bytes normal = SwapNameParts(text);
  KO_RETURN_IF_ERROR(post_office.intl().qvIntlNormalizeHashStr(
      post_office.text_settings().store_code_page, normal));
  return Crc32Update(normal);
}

}  // namespace ko
