/*
 * Turns an index description into the flat list of fields of its record, and such a record back
 * into a description. The key parts come last, as one group of entries for each part, and both
 * directions rely on the same order of tags within a group, so DefinitionFields and ParseKeyParts
 * must change together. The criteria program is read from a separate block, whose offset is the
 * value of the record's criteria entry.
 */
#include "store/indexes/definition_record.h"

#include <algorithm>
#include <span>
#include <vector>

#include "store/records/field_data.h"
#include "store/records/record_chain.h"
#include "store/records/record_cursor.h"

namespace ko {
namespace {

// Takes the entries of the part groups off the front, each with the tag that is due.
class PartGroupReader {
 public:
  explicit PartGroupReader(std::span<const FieldEntry> entries) : rest_(entries) {}

  template <typename Value>
  Status Take(FieldTag tag, Value& value) {
    // On a mismatch nothing is consumed and the value is left alone. A missing, repeated or
    // misplaced entry therefore ends the whole parse with kFieldAbsent.
    if (rest_.empty() || rest_.front().tag != tag) return Status::kFieldAbsent;
    value = static_cast<Value>(rest_.front().value);
    rest_ = rest_.subspan(1);
    return Status::kOk;
  }

  bool AtEnd() const { return rest_.empty(); }

 private:
  std::span<const FieldEntry> rest_;
};

// Each pass takes four entries, or six when the part's flags announce an alternate. Ten entries
// can thus be one plain part and one with an alternate. An incomplete last group fails in Take.
Result<std::vector<KeyPartDescription>> ParseKeyParts(std::span<const FieldEntry> groups) {
  std::vector<KeyPartDescription> parts;
  for (PartGroupReader reader(groups); !reader.AtEnd();) {
    KeyPartDescription& part = parts.emplace_back();
    KO_RETURN_IF_ERROR(reader.Take(FieldTag::kPartTag, part.tag));
    KO_RETURN_IF_ERROR(reader.Take(FieldTag::kPartFlags, part.flags));
    KO_RETURN_IF_ERROR(reader.Take(FieldTag::kPartKind, part.kind));
    KO_RETURN_IF_ERROR(reader.Take(FieldTag::kPartLength, part.length));
    if ((part.flags & kPartHasAlternate) == 0) continue;
    KO_RETURN_IF_ERROR(reader.Take(FieldTag::kPartAlternateTag, part.alternate_tag));
    KO_RETURN_IF_ERROR(reader.Take(FieldTag::kPartAlternateKind, part.alternate_kind));
  }
  return parts;
}

Result<CriteriaProgram> ReadCriteriaBlob(StoreFile& file, uint32_t offset) {
  KO_ASSIGN_OR_RETURN(
      Bytes body,
      ReadFieldData(file, offset, {AttributeKind::kCriteria, AttributeDefinition::kBlockFlag}));
  // It would pass for no program at all, and let every record in.
  if (body.empty()) return Status::kBadArgument;
  return CriteriaProgram(std::move(body));
}

}  // namespace

// The description's flags are not among these fields; on reading they come from the record's own
// flags.
FieldList DefinitionFields(const IndexDescription& description) {
  FieldList fields = {{FieldTag::kIndexName, description.name}};
  for (const RecordType type : description.record_types) {
    fields.push_back({FieldTag::kIndexedRecordType, type});
  }
  // No entry is written for an empty program, because ReadCriteriaBlob refuses an empty body.
  if (!description.filter.empty()) {
    fields.push_back({FieldTag::kIndexCriteria, description.filter.body()});
  }
  for (const KeyPartDescription& part : description.parts) {
    fields.insert(fields.end(), {{FieldTag::kPartTag, part.tag},
                                 {FieldTag::kPartFlags, part.flags},
                                 {FieldTag::kPartKind, part.kind},
                                 {FieldTag::kPartLength, part.length}});
    // The reader decides by the same flag whether two more entries are due, so this condition must
    // match the one in ParseKeyParts.
    if ((part.flags & kPartHasAlternate) == 0) continue;
    fields.insert(fields.end(), {{FieldTag::kPartAlternateTag, part.alternate_tag},
                                 {FieldTag::kPartAlternateKind, part.alternate_kind}});
  }
  return fields;
}

Result<IndexDescription> ReadDefinitionRecord(const RecordCursor& record) {
  KO_ASSIGN_OR_RETURN(const uint32_t slots, CountRecordSlots(record));
  // Tested before the entries are read, so that an overlong record is refused early.
  if (slots > kMaxDefinitionEntries) return Status::kConversionFailed;
  KO_ASSIGN_OR_RETURN(const std::vector<FieldEntry> entries, record.Entries());

  const auto first_part = std::find_if(entries.begin(), entries.end(), [](const FieldEntry& entry) {
    return entry.tag == FieldTag::kPartTag;
  });
  const std::span<const FieldEntry> groups(first_part, entries.end());
  // The groups must fill every slot from the first part to the end of the record. With the first
  // part at index 3 and four entries, 3 + 4 = 7 fits a record of 7 slots; with 8 slots one is
  // unaccounted for, and the record is refused. The test for empty comes first because front()
  // needs an element.
  if (groups.empty() || groups.front().index + groups.size() != slots) return Status::kFieldAbsent;

  IndexDescription description;
  description.flags = record.flags();
  // The parts are parsed from entries already in memory, so malformed ones fail before the
  // criteria block is read from the file.
  KO_ASSIGN_OR_RETURN(description.parts, ParseKeyParts(groups));
  for (const FieldEntry& entry : entries) {
    if (entry.tag == FieldTag::kIndexedRecordType) {
      description.record_types.push_back(static_cast<RecordType>(entry.value));
    } else if (entry.tag == FieldTag::kIndexCriteria) {
      KO_ASSIGN_OR_RETURN(description.filter, ReadCriteriaBlob(record.file(), entry.value));
    }
  }
  return description;
}

}  // namespace ko
