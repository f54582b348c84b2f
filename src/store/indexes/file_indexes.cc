/*
 * Keeps a file's index trees in step with its definitions and helps them to their roots. All and
 * Find go through Load, which compares schema counters and, on a difference, passes a new set of
 * definitions to Adopt. Adopt keeps the trees whose parts are unchanged, so that their holders
 * carry on, and closes the rest. The record-id tree stands apart: it exists from construction and
 * is never replaced.
 */
#include "store/indexes/file_indexes.h"

#include <algorithm>
#include <array>
#include <utility>

#include "store/indexes/index_list.h"
#include "store/indexes/index_tree.h"
#include "store/indexes/key_definition_set.h"
#include "store/indexes/search_retries.h"
#include "store/indexes/tree_path.h"
#include "store/io/store_file.h"

namespace ko {

FileIndexes::FileIndexes(StoreFile& file)
    : file_(file),
      record_id_index_(std::make_shared<IndexTree>(file, BuiltInRecordIdDefinition())) {}

// The trees are shared and may outlive this object, so they are closed here and not merely
// released.
FileIndexes::~FileIndexes() {
  record_id_index_->Close();
  for (const auto& tree : trees_) tree->Close();
}

Result<FileIndexes::Trees> FileIndexes::All() {
  KO_RETURN_IF_ERROR(Load());
  return trees_;
}

Result<std::shared_ptr<IndexTree>> FileIndexes::Find(RecordId index) {
  KO_RETURN_IF_ERROR(Load());
  const std::shared_ptr<IndexTree>* const tree = FindLoaded(index);
  if (tree == nullptr) return Status::kNoSuchDefinition;
  return *tree;
}

Status FileIndexes::Load() {
  KO_ASSIGN_OR_RETURN(const uint32_t schema_counter, ReadSchemaCounter(file_));
  // An empty counter equals no number, so the first load, and the first after an unsettled set was
  // marked stale, always goes on to obtain the definitions.
  if (good_for_schema_counter_ == schema_counter) return Status::kOk;
  KO_ASSIGN_OR_RETURN(const KeyDefinitionSet set, ObtainKeyDefinitions(file_));
  Adopt(set);
  return Status::kOk;
}

Status FileIndexes::ReloadIfChanged() { return is_loaded_ ? Load() : Status::kOk; }

void FileIndexes::Adopt(const KeyDefinitionSet& set) {
  Trees adopted;
  adopted.reserve(set.definitions.size());
  size_t new_trees = 0;
  for (const auto& definition : set.definitions) {
    if (definition->id == kRecordIdIndex) continue;
    // A tree is kept only if both the id and the key parts agree; otherwise an empty place holds
    // its position in the list until the second pass.
    const std::shared_ptr<IndexTree>* const loaded = FindLoaded(definition->id);
    // The id of a definition that was thrown away can come back for another.
    if (loaded != nullptr && (*loaded)->definition().parts == definition->parts) {
      (*loaded)->Redefine(definition);
      adopted.push_back(*loaded);
    } else {
      adopted.emplace_back();  // made below
      ++new_trees;
    }
  }
  // The new trees are made in one block, which lives for as long as any of them.
  if (new_trees > 0) {
    const auto made = std::make_shared<std::vector<IndexTree>>();
    // The reservation is required: the pointers taken below refer to elements of this vector, and
    // growth would move the trees and leave those pointers dangling.
    made->reserve(new_trees);
    auto tree = adopted.begin();
    for (const auto& definition : set.definitions) {
      if (definition->id == kRecordIdIndex) continue;
      // The pointer shares ownership of the whole block but refers to one tree in it.
      if (!*tree) *tree = std::shared_ptr<IndexTree>(made, &made->emplace_back(file_, definition));
      // Advances just for definitions that got a place in the first pass, which keeps both
      // sequences aligned.
      ++tree;
    }
  }
  // Must run before the old list is replaced, since it finds the trees that were not carried over,
  // including one whose id returns with other parts.
  for (const auto& tree : trees_) {
    if (std::find(adopted.begin(), adopted.end(), tree) == adopted.end()) tree->Close();
  }
  trees_ = std::move(adopted);
  roots_read_ = false;
  is_loaded_ = true;
  is_settled_ = set.is_settled;
  good_for_schema_counter_ = set.schema_counter;
}

void FileIndexes::MarkFileIndexesStale() {
  roots_read_ = false;
  record_id_index_->MarkStale();
  for (const auto& tree : trees_) tree->MarkStale();
  if (!is_settled_) good_for_schema_counter_.reset();
}

Result<uint32_t> FileIndexes::ReadRoot(RecordId index) {
  // The flag is set before the walk, so even a walk that fails is not tried again until the flag
  // is cleared; later calls look up their one index.
  if (std::exchange(roots_read_, true)) return ReadListedRoot(file_, index);
  // Counts the trees still without a root, so that the walk can end early. With three trees and
  // the record-id index, two of which know their roots, it is 2, and the walk may stop once both
  // are learned and the wanted root is found.
  size_t unknown = trees_.size() + 1;  // with the record-id index
  for (const auto& tree : trees_) unknown -= tree->knows_root() ? 1 : 0;
  unknown -= record_id_index_->knows_root() ? 1 : 0;

  std::optional<uint32_t> listed;
  const Status walked = VisitListedRoots(file_, [&](RecordId each, uint32_t root) {
    if (each == index) listed = root;
    const std::shared_ptr<IndexTree>* const tree = FindLoaded(each);
    if (tree != nullptr && !(*tree)->knows_root()) {
      --unknown;
      (*tree)->LearnRoot(root);
    }
    return !listed || unknown > 0;
  });
  // Past a damaged piece of the list, the index's own entries may still be found before it.
  if (!IsOk(walked)) return ReadListedRoot(file_, index);
  if (!listed) return Status::kIndexNotListed;
  return *listed;
}

// The result points into this object, and Adopt replaces the list, so a caller that keeps the tree
// must copy the shared pointer, as Find does.
const std::shared_ptr<IndexTree>* FileIndexes::FindLoaded(RecordId index) const {
  if (index == kRecordIdIndex) return &record_id_index_;
  for (const auto& tree : trees_) {
    if (tree->definition().id == index) return &tree;
  }
  return nullptr;
}

Status LoadKeyDefinitions(StoreFile& file) { return file.indexes().Load(); }

// Unlike Load, this reads and adopts without comparing schema counters.
Status ReloadKeyDefinitions(StoreFile& file) {
  KO_ASSIGN_OR_RETURN(const KeyDefinitionSet set, ReadKeyDefinitions(file));
  file.indexes().Adopt(set);
  return Status::kOk;
}

Result<uint32_t> FindRecordLocation(StoreFile& file, RecordId record) {
  return WithSearchRetries(file, [&]() -> Result<uint32_t> {
    TreePath path(file.indexes().record_id_index());
    // The record id is both the key's single value and the record of the place sought.
    const std::array<KeyValue, 1> key = {KeyValue{record}};
    KO_ASSIGN_OR_RETURN(const bool is_there, path.Seek({key, record}));
    if (!is_there) return Status::kKeyNotFound;
    return path.entry().location;
  });
}

}  // namespace ko
