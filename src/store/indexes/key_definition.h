// The definition of an index as the engine uses it: checked, and with each part's place in the
// stored key worked out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/indexes/index_description.h"
#include "store/status.h"

namespace ko {

inline constexpr size_t kMaxKeyParts = 9;
inline constexpr uint32_t kMinTextPartLength = 2;
inline constexpr uint32_t kMaxTextPartLength = 128;  // its length byte has seven bits to count with
// The longest key that a tree can hold: a leaf then has room for two slots, and a split needs two.
// Another client may define one.
inline constexpr uint32_t kMaxKeyLength = 243;
// The longest key of an index that this library defines, so that a leaf holds three slots.
inline constexpr uint32_t kMaxOwnKeyLength = 159;

enum class KeyType : uint8_t {
  kNumber = 1,
  kText = 2,  // in the store's code page
  kRawBytes = 3,
  kUnicode = 4,  // UTF-16, which the record keeps compressed
  kUtf16 = 5,
};

struct KeyPart {
  bool is_ascending() const { return (flags & kPartAscending) != 0; }
  bool is_language_aware() const { return (flags & kPartLanguageAware) != 0; }
  bool has_alternate() const { return (flags & kPartHasAlternate) != 0; }
  bool is_hashed() const { return (flags & kPartHashed) != 0; }
  bool is_number() const { return type == KeyType::kNumber; }  // a hashed part is one
  bool is_wide() const { return type == KeyType::kUnicode || type == KeyType::kUtf16; }
  bool Uses(FieldTag field) const {
    return tag == field || (has_alternate() && alternate_tag == field);
  }

  friend bool operator==(const KeyPart&, const KeyPart&) = default;

  FieldTag tag{};
  uint32_t flags = 0;
  uint32_t offset = 0;  // these two within the stored key
  uint32_t length = 0;
  KeyType type = KeyType::kNumber;
  FieldTag alternate_tag{};
  KeyType alternate_type = KeyType::kNumber;
};

struct KeyDefinition {
  bool is_system_index() const { return (flags & kSystemIndexFlag) != 0; }
  bool allows_duplicates() const { return (flags & kDuplicateKeysFlag) != 0; }
  bool is_build_pending() const { return (flags & kBuildPendingFlag) != 0; }
  // Whether committing a record of this type can give it a key here.
  bool Covers(RecordType type) const;
  // Whether a change to the field can alter a record's key, or whether it has one.
  bool DependsOn(FieldTag field) const;

  RecordId id = 0;
  uint32_t flags = 0;
  std::vector<RecordType> record_types;
  std::vector<KeyPart> parts;
  uint32_t key_length = 0;
  CriteriaProgram criteria;
};

// Answers 33495 for too many parts, 33499 for a kind that no key can have, and 33380 for lengths
// that no tree could hold. The definitions that this library creates keep to kMaxOwnKeyLength.
Result<KeyDefinition> MakeKeyDefinition(RecordId id, const IndexDescription& description);

// Whether this library may define an index so described.
bool KeepsToOwnKeyLimits(const IndexDescription& description);

}  // namespace ko
