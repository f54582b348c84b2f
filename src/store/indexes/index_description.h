// What a caller says about an index that it wants defined: the contents of its definition record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/field_tag.h"
#include "store/indexes/criteria_program.h"
#include "store/record_ids.h"
#include "store/records/attribute_definition.h"

namespace ko {

// The flags word of a definition record.
inline constexpr uint32_t kIndexDefinitionFlag = 0x100;  // every definition has it
inline constexpr uint32_t kSystemIndexFlag = 0x200;    // never deleted, nor built over old records
inline constexpr uint32_t kDuplicateKeysFlag = 0x800;  // equal keys follow their record ids
inline constexpr uint32_t kBuildPendingFlag = 0x1000;

// The flags of a key part.
inline constexpr uint32_t kPartAscending = 0x01;
inline constexpr uint32_t kPartLanguageAware = 0x04;  // case does not count
inline constexpr uint32_t kPartHasAlternate = 0x08;
inline constexpr uint32_t kPartHashed = 0x10;

inline constexpr uint32_t kNumberPartLength = 4;

struct KeyPartDescription {
  // The usual forms, all ascending. A text part stores `length` - 1 bytes of a value; a longer one
  // is looked up in its record when that matters.
  static KeyPartDescription Number(FieldTag tag);
  static KeyPartDescription Text(FieldTag tag, uint32_t length);  // ignores case
  static KeyPartDescription HashedText(FieldTag tag);
  static KeyPartDescription RawBytes(FieldTag tag, uint32_t length);
  // UTF-16. A record without the field is keyed by its code-page text `alternate`.
  static KeyPartDescription WideText(FieldTag tag, uint32_t length, FieldTag alternate);

  KeyPartDescription Descending() const;

  FieldTag tag{};
  uint32_t flags = kPartAscending;
  AttributeKind kind{};
  uint32_t length = kNumberPartLength;
  FieldTag alternate_tag{};  // these two only with kPartHasAlternate
  AttributeKind alternate_kind{};
};

struct IndexDescription {
  std::string name;  // unique in the file; stored with a terminator
  uint32_t flags = kIndexDefinitionFlag;
  std::vector<RecordType> record_types;
  std::vector<KeyPartDescription> parts;
  CriteriaProgram filter = {};
};

// The two indexes that every file has.
IndexDescription RecordIdIndexDescription();
IndexDescription DefinitionsIndexDescription();

}  // namespace ko
