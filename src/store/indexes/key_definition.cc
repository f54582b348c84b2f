/*
 * Turns the description of an index into a checked definition. Each part's kind is mapped to a key
 * type, its length is tested, and the parts are laid end to end to give the stored key.
 * KeepsToOwnKeyLimits runs the same conversion and then applies the tighter limit on length.
 */
#include "store/indexes/key_definition.h"

#include <algorithm>

namespace ko {
namespace {

Result<KeyType> KeyTypeFromKind(AttributeKind kind) {
  switch (kind) {
    case AttributeKind::kNumber:
    case AttributeKind::kDate:
    case AttributeKind::kTime:
    case AttributeKind::kRecordId:
      return KeyType::kNumber;
    case AttributeKind::kText:
      return KeyType::kText;
    case AttributeKind::kPasswordBlock:
      return KeyType::kRawBytes;
    case AttributeKind::kUnicode:
      return KeyType::kUnicode;
    case AttributeKind::kUtf16:
      return KeyType::kUtf16;
    default:
      return Status::kUnsupportedKeyType;
  }
}

bool HasPossibleLength(const KeyPart& part) {
  if (part.is_number()) return part.length == kNumberPartLength;
  return part.length >= kMinTextPartLength && part.length <= kMaxTextPartLength;
}

Result<KeyPart> MakeKeyPart(const KeyPartDescription& description, uint32_t offset) {
  KeyPart part{description.tag, description.flags, offset, description.length};
  KO_ASSIGN_OR_RETURN(part.type, KeyTypeFromKind(description.kind));
  if (part.has_alternate()) {
    part.alternate_tag = description.alternate_tag;
    KO_ASSIGN_OR_RETURN(part.alternate_type, KeyTypeFromKind(description.alternate_kind));
  }
  // A hash and a record id are both stored as numbers, so a kind that maps to anything else
  // contradicts the part.
  if ((part.is_hashed() || part.tag == FieldTag::kRecordId) && !part.is_number()) {
    return Status::kUnsupportedKeyType;
  }
  if (!HasPossibleLength(part)) return Status::kFieldAbsent;
  return part;
}

}  // namespace

bool KeyDefinition::Covers(RecordType type) const {
  // These two have rules of their own, whatever types they list.
  if (id == kRecordIdIndex || id == kChangedRecordsIndex) return false;
  return std::find(record_types.begin(), record_types.end(), type) != record_types.end();
}

bool KeyDefinition::DependsOn(FieldTag field) const {
  const auto uses_field = [field](const KeyPart& part) { return part.Uses(field); };
  // The filter counts as well: a change to a field that it reads can bring a record into the index
  // or take it out, though its key stays the same.
  return std::any_of(parts.begin(), parts.end(), uses_field) || criteria.ReadsField(field);
}

Result<KeyDefinition> MakeKeyDefinition(RecordId id, const IndexDescription& description) {
  if (description.parts.size() > kMaxKeyParts) return Status::kTooManyKeyParts;
  KeyDefinition definition{id, description.flags, description.record_types, {},
                           0,  description.filter};
  for (const KeyPartDescription& described : description.parts) {
    // The length so far is the new part's offset. Text parts of 10 and 20 bytes get the offsets 0
    // and 10, and the key length ends at 30.
    KO_ASSIGN_OR_RETURN(const KeyPart part, MakeKeyPart(described, definition.key_length));
    definition.parts.push_back(part);
    definition.key_length += part.length;
  }
  // Each part may be sound and the key still too long: two texts of 128 bytes make 256, over the
  // 243 that a tree can hold.
  if (definition.parts.empty() || definition.key_length > kMaxKeyLength) {
    return Status::kFieldAbsent;
  }
  return definition;
}

bool KeepsToOwnKeyLimits(const IndexDescription& description) {
  // The id plays no part in the checks, so 0 will do. A key of 200 bytes converts, but is refused
  // here for passing 159.
  const Result<KeyDefinition> definition = MakeKeyDefinition(0, description);
  return definition.ok() && definition->key_length <= kMaxOwnKeyLength;
}

}  // namespace ko
