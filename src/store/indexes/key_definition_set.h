// All index definitions of one file, and how they are read from it or borrowed from the handle.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "store/indexes/key_definition.h"
#include "store/status.h"
#include "store/store_file_id.h"

namespace ko {

class StoreFile;

struct KeyDefinitionSet {
  std::vector<std::shared_ptr<const KeyDefinition>> definitions;  // by ascending id
  uint32_t schema_counter = 0;                                    // the file's, when they were read
  // Whether they hold for as long as that counter stands. Not so when they were read in the middle
  // of a change, which may yet be completed or thrown away.
  bool is_settled = false;
};

// The settled definitions of the files that every post office has. They outlast the files' opens,
// and the mailbox template's serve every mailbox that has none of its own.
class KeyDefinitionCache {
 public:
  const KeyDefinitionSet* FindKeyDefinitionSet(StoreFileId file) const;  // may be null
  void Keep(StoreFileId file, const KeyDefinitionSet& set);

 private:
  std::map<StoreFileId, KeyDefinitionSet> sets_;
};

// The record-id and definitions indexes are needed to read the others, so the engine knows them.
std::shared_ptr<const KeyDefinition> BuiltInRecordIdDefinition();
std::shared_ptr<const KeyDefinition> BuiltInDefinitionsDefinition();

// Reads the file's own definition records. The set is not settled.
Result<KeyDefinitionSet> ReadKeyDefinitions(StoreFile& file);

// The definitions for the file as it is now, from the handle's cache if that has them.
Result<KeyDefinitionSet> ObtainKeyDefinitions(StoreFile& file);

Result<uint32_t> ReadSchemaCounter(StoreFile& file);

}  // namespace ko
