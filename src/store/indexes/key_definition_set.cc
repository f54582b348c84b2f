/*
 * Supplies the index definitions of a file, from the handle's cache or by walking the file's
 * definitions index. ObtainKeyDefinitions first reads the schema counter and the index list, and
 * measures both a cached set and a fresh one against them. Only a set that agrees is marked as
 * settled, and the cache takes no other. The walk relies on a built-in definition, since it cannot
 * look up the index that it is reading.
 */
#include "store/indexes/key_definition_set.h"

#include <algorithm>
#include <utility>

#include "store/indexes/definition_record.h"
#include "store/indexes/index_cursor.h"
#include "store/indexes/index_list.h"
#include "store/indexes/index_tree.h"
#include "store/indexes/search_retries.h"
#include "store/io/store_file.h"
#include "store/pages/header_page.h"
#include "store/post_office_handle.h"
#include "store/records/record_cursor.h"

namespace ko {
namespace {

Result<KeyDefinitionSet> WalkDefinitionsIndex(StoreFile& file) {
  KeyDefinitionSet set;
  // Read before the walk, so that a change made meanwhile leaves the set with the older counter,
  // which the file's next look-up will not match.
  KO_ASSIGN_OR_RETURN(set.schema_counter, ReadSchemaCounter(file));
  IndexCursor cursor(std::make_shared<IndexTree>(file, BuiltInDefinitionsDefinition()));
  uint64_t program_bytes = 0;
  while (true) {
    const Result<RecordId> id = cursor.Step(Direction::kForward);
    // Running out of keys is the one good end of the walk; other failures go to the caller.
    if (id.status() == Status::kKeyNotFound) return set;
    KO_RETURN_IF_ERROR(id);
    KO_ASSIGN_OR_RETURN(const auto record, RecordCursor::OpenAt(file, *id, cursor.location()));
    if (record.is_deleted()) continue;
    KO_ASSIGN_OR_RETURN(const IndexDescription description, ReadDefinitionRecord(record));
    // Each program has a block of its own. Many that shared a large one could exhaust the memory.
    program_bytes += description.filter.body().size();
    // Programs in blocks of their own cannot add up to more than the end of the record space, so a
    // larger sum means bad data.
    if (program_bytes > file.pages().ends.record_space) return Status::kBadRecordPiece;
    KO_ASSIGN_OR_RETURN(KeyDefinition definition, MakeKeyDefinition(*id, description));
    set.definitions.push_back(std::make_shared<const KeyDefinition>(std::move(definition)));
  }
}

// The index list is written together with the schema counter, and the definitions index only after
// them. A reader without the lock that finds the two at odds has come in between.
bool AgreesWithIndexList(const KeyDefinitionSet& set, const std::vector<RecordId>& listed) {
  // Both sides must run in the same order of ids. Lengths count too: 5 and 9 do not agree with a
  // list of 5, 9 and 12.
  return std::equal(set.definitions.begin(), set.definitions.end(), listed.begin(), listed.end(),
                    [](const auto& definition, RecordId id) {
                      return definition->id == id && !definition->is_build_pending();
                    });
}

// Null when the handle has nothing that could serve the file.
Result<const KeyDefinitionSet*> FindCachedSet(StoreFile& file, uint32_t schema_counter) {
  const KeyDefinitionCache& cache = file.post_office().key_definitions();
  if (file.id().is_user_mailbox()) {
    KO_ASSIGN_OR_RETURN(const bool has_own, HasOwnDefinitions(file));
    // The template's counter says nothing about this mailbox, so it is not compared. The caller's
    // check against the mailbox's own index list decides whether the set serves.
    return has_own ? nullptr : cache.FindKeyDefinitionSet(kMailboxTemplateFile);
  }
  const KeyDefinitionSet* kept = cache.FindKeyDefinitionSet(file.id());
  return kept != nullptr && kept->schema_counter == schema_counter ? kept : nullptr;
}

}  // namespace

const KeyDefinitionSet* KeyDefinitionCache::FindKeyDefinitionSet(StoreFileId file) const {
  const auto found = sets_.find(file);
  // The pointer leads into the map, and a later Keep for the same file changes the set behind it.
  return found == sets_.end() ? nullptr : &found->second;
}

void KeyDefinitionCache::Keep(StoreFileId file, const KeyDefinitionSet& set) {
  if (set.is_settled && !file.is_user_mailbox() && !file.is_temporary()) sets_[file] = set;
}

// They are the same for every file, and are never changed, so they are made once.
std::shared_ptr<const KeyDefinition> BuiltInRecordIdDefinition() {
  // The built-in description has to pass MakeKeyDefinition, as the result is used without a look
  // at its status.
  static const auto definition = std::make_shared<const KeyDefinition>(
      *MakeKeyDefinition(kRecordIdIndex, RecordIdIndexDescription()));
  return definition;
}

std::shared_ptr<const KeyDefinition> BuiltInDefinitionsDefinition() {
  static const auto definition = std::make_shared<const KeyDefinition>(
      *MakeKeyDefinition(kDefinitionsIndex, DefinitionsIndexDescription()));
  return definition;
}

Result<KeyDefinitionSet> ReadKeyDefinitions(StoreFile& file) {
  // Each try starts with an empty set and a new cursor, so nothing from a failed walk is left in
  // the result.
  KO_ASSIGN_OR_RETURN(KeyDefinitionSet set,
                      WithSearchRetries(file, [&file] { return WalkDefinitionsIndex(file); }));
  // The walk yields the order of the index's keys, while AgreesWithIndexList compares by position
  // and needs ascending ids.
  std::sort(set.definitions.begin(), set.definitions.end(),
            [](const auto& a, const auto& b) { return a->id < b->id; });
  return set;
}

Result<KeyDefinitionSet> ObtainKeyDefinitions(StoreFile& file) {
  KO_ASSIGN_OR_RETURN(const uint32_t schema_counter, ReadSchemaCounter(file));
  KO_ASSIGN_OR_RETURN(const std::vector<RecordId> listed, ListedIndexes(file));
  KO_ASSIGN_OR_RETURN(const KeyDefinitionSet* const cached, FindCachedSet(file, schema_counter));
  if (cached != nullptr && AgreesWithIndexList(*cached, listed)) {
    // The definitions are shared with the cache, but the counter is this file's own, which matters
    // when they come from the template.
    return KeyDefinitionSet{cached->definitions, schema_counter, true};
  }

  KO_ASSIGN_OR_RETURN(KeyDefinitionSet set, ReadKeyDefinitions(file));
  // If the counter was 7 above and the walk found 8, the set is still returned, but unsettled, and
  // Keep passes it over.
  set.is_settled = set.schema_counter == schema_counter && AgreesWithIndexList(set, listed);
  file.post_office().key_definitions().Keep(file.id(), set);
  return set;
}

Result<uint32_t> ReadSchemaCounter(StoreFile& file) {
  const Result<uint32_t> counter = GetHeaderField(file, FieldTag::kSchemaCounter);
  if (counter.status() == Status::kFieldAbsent) return Status::kNoSchemaCounter;
  return counter;
}

}  // namespace ko
