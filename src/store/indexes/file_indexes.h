// The indexes of one open store file: a tree for each definition in force.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "store/record_ids.h"
#include "store/status.h"

namespace ko {

class IndexTree;
class StoreFile;
struct KeyDefinitionSet;

class FileIndexes {
 public:
  using Trees = std::vector<std::shared_ptr<IndexTree>>;

  explicit FileIndexes(StoreFile& file);
  FileIndexes(const FileIndexes&) = delete;
  FileIndexes& operator=(const FileIndexes&) = delete;
  // Handles that are still open answer 33489 from now on.
  ~FileIndexes();

  // This one needs no definitions loaded.
  IndexTree& record_id_index() const { return *record_id_index_; }

  // These load the definitions if they are missing or out of date. An unknown index answers 33488.
  Result<Trees> All();
  Result<std::shared_ptr<IndexTree>> Find(RecordId index);
  Status Load();

  // Definitions go out of date with the schema counter at which they were loaded. A file that has
  // none yet gets none.
  Status ReloadIfChanged();

  // Puts these definitions in force. Handles follow their index, or end with it.
  void Adopt(const KeyDefinitionSet& set);

  // The file's pages were dropped: cursors must find their places anew, and definitions that were
  // not settled must be read again.
  void MarkFileIndexesStale();

  // Answers the listed root of `index`, as ReadListedRoot does. The first time since the trees were
  // marked stale or adopted, the same walk over the list gives the others their roots too.
  Result<uint32_t> ReadRoot(RecordId index);

 private:
  // Null when the file has no tree of that index.
  const std::shared_ptr<IndexTree>* FindLoaded(RecordId index) const;

  StoreFile& file_;
  std::shared_ptr<IndexTree> record_id_index_;
  Trees trees_;  // the others, by ascending id
  bool is_loaded_ = false;
  bool is_settled_ = false;
  bool roots_read_ = false;
  std::optional<uint32_t> good_for_schema_counter_;
};

// Gives a file that has just been opened its definitions, unless it has them already.
Status LoadKeyDefinitions(StoreFile& file);

// Takes in a change that this handle has just made to the file's definition records.
Status ReloadKeyDefinitions(StoreFile& file);

// The offset of a record's first piece, from the record-id index; 33481 when it is not there.
Result<uint32_t> FindRecordLocation(StoreFile& file, RecordId record);

}  // namespace ko
