/*
 * Answers questions about entries by opening a list, an index or a record and reducing what it
 * finds to an id or a pair of flags. Finding nothing gives id 0, while a failed read comes back as
 * an error.
 */
#include "core/lists/entry_lookup.h"

#include "core/lists/record_list.h"
#include "store/indexes/index_search.h"

namespace ko {

ApiResult<RecordId> FindEntryByName(Session& session, StoreFileId file, EntryKind kind,
                                    std::string_view name) {
  RecordQuery query = {.index = kEntriesByName, .names = NameLookup()};
  query.filter.AddFieldTerm(FieldTag::kEntryKind, CriteriaToken::kEqual,
                            static_cast<uint32_t>(kind));
  // Users alone are also looked up with the parts of the name swapped and through a second index;
  // other kinds rely on the name index.
  if (kind == EntryKind::kUser) {
    query.names->tries_swapped_parts = true;
    query.second_index = kEntriesByNameHash;
  }
  KO_ASSIGN_OR_RETURN(const auto entries, RecordList::Open(session, file, query));
  return entries->LocateName(name, NameForm::kEitherWayRound);
}

ApiResult<RecordId> FirstRecordWithKey(PostOfficeHandle& post_office, StoreFileId file,
                                       RecordId public_entry) {
  KO_ASSIGN_OR_RETURN(const auto copy, FindFirstRecord(post_office, {file, kEntriesByPublicEntry},
                                                       KeyStartsWith({public_entry})));
  return copy ? copy->id : 0;
}

ApiResult<EntryFlagValues> CheckEntryFlagValues(PostOfficeHandle& post_office, RecordId entry,
                                                uint32_t mask) {
  KO_ASSIGN_OR_RETURN(const auto record, OpenRecord(post_office, {kDirectoryFile, entry}));
  KO_ASSIGN_OR_RETURN(std::vector<uint32_t> values, record.Numbers(FieldTag::kFlagValue));
  if (values.empty()) values = {1};
  EntryFlagValues found;
  // With values 1 and 4 and mask 4, the 1 sets `some_without` and the 4 sets `some_with`, so both
  // can be true at once.
  for (const uint32_t value : values) {
    ((value & mask) != 0 ? found.some_with : found.some_without) = true;
  }
  return found;
}

}  // namespace ko
