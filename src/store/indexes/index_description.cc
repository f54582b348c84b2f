/*
 * Builds the values that describe index key parts and the two indexes that every file has. The
 * functions here only fill in flags, kinds and lengths; they check and store nothing. Descending
 * works on a copy, so it can be chained onto what any of the factories answers.
 */
#include "store/indexes/index_description.h"

namespace ko {
namespace {

// A key holds at most 11 bytes of an index name, one fewer than this.
constexpr uint32_t kIndexNamePartLength = 12;

}  // namespace

KeyPartDescription KeyPartDescription::Number(FieldTag tag) {
  return {.tag = tag, .kind = AttributeKind::kNumber};
}

KeyPartDescription KeyPartDescription::Text(FieldTag tag, uint32_t length) {
  return {tag, kPartAscending | kPartLanguageAware, AttributeKind::kText, length};
}

KeyPartDescription KeyPartDescription::HashedText(FieldTag tag) {
  // The kind is a number although the field is text, and the length stays at its default of 4
  // bytes.
  return {tag, kPartAscending | kPartHashed, AttributeKind::kNumber};
}

KeyPartDescription KeyPartDescription::RawBytes(FieldTag tag, uint32_t length) {
  return {tag, kPartAscending, AttributeKind::kPasswordBlock, length};
}

KeyPartDescription KeyPartDescription::WideText(FieldTag tag, uint32_t length, FieldTag alternate) {
  return {.tag = tag,
          .flags = kPartAscending | kPartLanguageAware | kPartHasAlternate,
          .kind = AttributeKind::kUnicode,
          .length = length,
          .alternate_tag = alternate,
          .alternate_kind = AttributeKind::kText};
}

KeyPartDescription KeyPartDescription::Descending() const {
  KeyPartDescription descending = *this;
  // Only this bit goes: a Text part with flags 0x05 becomes 0x04 and still ignores case.
  descending.flags &= ~kPartAscending;
  return descending;
}

IndexDescription RecordIdIndexDescription() {
  return {.name = "RecordIds",
          .flags = kIndexDefinitionFlag | kSystemIndexFlag,
          .record_types = {RecordType::kHeader},  // never consulted: it takes every record
          .parts = {{.tag = FieldTag::kRecordId, .kind = AttributeKind::kRecordId}}};
}

IndexDescription DefinitionsIndexDescription() {
  return {.name = "Indexes",
          .flags = kIndexDefinitionFlag | kSystemIndexFlag,
          .record_types = {RecordType::kKeyDefinition},
          .parts = {{.tag = FieldTag::kIndexName,
                     .kind = AttributeKind::kText,
                     .length = kIndexNamePartLength}}};
}

}  // namespace ko
