// Defining, walking and looking into indexes of the directory file, for the tests of this
// directory.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "store/indexes/definition_record.h"
#include "store/indexes/file_indexes.h"
#include "store/indexes/index_list.h"
#include "store/indexes/index_maintenance.h"
#include "store/indexes/index_search.h"
#include "store/indexes/index_tree.h"
#include "store/indexes/key_definition_set.h"
#include "store/io/open_store_files.h"
#include "store/pages/header_page.h"
#include "store/records/containers.h"
#include "store/records/record_calls.h"
#include "support/record_fixture.h"
#include "support/store_checker.h"

namespace ko::test {

using Part = KeyPartDescription;
using RecordIds = std::vector<RecordId>;

inline constexpr uint32_t kWithDuplicates = kIndexDefinitionFlag | kDuplicateKeysFlag;

// Over directory entries, and with a name that no other has.
inline IndexDescription IndexOn(std::vector<Part> parts, uint32_t flags = kWithDuplicates,
                                CriteriaProgram filter = {}) {
  static int count = 0;
  return {"An index with the number " + std::to_string(++count),
          flags,
          {RecordType::kDirectoryEntry},
          std::move(parts),
          std::move(filter)};
}

inline RecordReference DefineIndex(PostOfficeHandle& post_office,
                                   const IndexDescription& description,
                                   StoreFileId file = kDirectoryFile) {
  return {file, RequireStep(CreateKeyDefinition(post_office, {file, 0}, description))};
}

// Stores a definition as another client may, past the limits of CreateKeyDefinition: its record,
// its place in the index list and a raised schema counter, and no build. So the file should not
// hold records of its types yet.
inline RecordReference DefineAsAnotherClient(PostOfficeHandle& post_office,
                                             const IndexDescription& description,
                                             StoreFileId file = kDirectoryFile) {
  StoreChange change = RequireStep(StoreChange::Begin(post_office, file));
  StoreFile& open = *RequireStep(FindOpenStoreFile(post_office, file));
  const RecordId id = AddRecord(post_office, file, RecordType::kKeyDefinition,
                                DefinitionFields(description), {.user_flags = description.flags})
                          .id;
  RequireStep(ListIndex(open, id));
  RequireStep(
      SetHeaderField(open, FieldTag::kSchemaCounter, RequireStep(ReadSchemaCounter(open)) + 1));
  RequireStep(change.Commit());
  return {file, id};
}

// The record that a move reached, or 0 at the end.
inline RecordId Reached(Result<RecordReference> move) {
  return RequireStep(IfFound(move)).value_or(RecordReference{}).id;
}

inline RecordIds WalkIndex(PostOfficeHandle& post_office, RecordReference index,
                           const SearchKeys& prefix = {}) {
  RecordIds ids;
  for (const RecordReference record : RequireStep(CollectRecords(post_office, index, prefix))) {
    ids.push_back(record.id);
  }
  return ids;
}

inline IndexTree& TreeOf(PostOfficeHandle& post_office, RecordReference index) {
  return *RequireStep(
      RequireStep(FindOpenStoreFile(post_office, index.file))->indexes().Find(index.id));
}

// The pages on the way from the root to the first leaf.
inline std::vector<uint32_t> LeftEdgeOf(IndexTree& tree) {
  std::vector<uint32_t> pages = {RequireStep(tree.GetRootPage())};
  while (true) {
    const IndexNode node = RequireStep(tree.ReadNode(pages.back()));
    if (node.is_leaf()) return pages;
    pages.push_back(node.child(0));
  }
}

class IndexTest : public RecordTest {
 protected:
  static constexpr FieldTag kNumberTag = FieldTag::kSequenceNumber;

  RecordReference Define(const IndexDescription& description) {
    return DefineIndex(post_office_, description);
  }
  RecordReference DefineByNumber(uint32_t flags = kWithDuplicates) {
    return Define(IndexOn({Part::Number(kNumberTag)}, flags));
  }
  IndexHandle OpenCursor(RecordReference index, const SearchKeys& prefix = {}) {
    return RequireStep(OpenFilteredIndex(post_office_, index, prefix));
  }
  RecordIds Walk(RecordReference index, const SearchKeys& prefix = {}) {
    return WalkIndex(post_office_, index, prefix);
  }

  // One entry for each number from `first` on, in one bracket.
  RecordIds AddNumbered(uint32_t first, uint32_t count) {
    StoreChange change = BeginChange();
    RecordIds ids;
    for (uint32_t i = 0; i < count; ++i) ids.push_back(AddEntry({{kNumberTag, first + i}}).id);
    RequireStep(change.Commit());
    return ids;
  }
  template <typename Edit>
  void Change(RecordId id, Edit edit) {
    StoreChange change = BeginChange();
    RecordCursor record = Open({kDirectoryFile, id});
    RequireStep(edit(record));
    RequireStep(change.Commit());
  }
  void Set(RecordId id, FieldTag tag, const FieldData& data) {
    Change(id, [&](RecordCursor& record) { return record.Set(tag, data); });
  }
  void Delete(RecordId id) {
    Change(id, [](RecordCursor& record) { return record.Delete(); });
  }

  StoreFile& file() { return *RequireStep(FindOpenStoreFile(post_office_, kDirectoryFile)); }
  std::vector<std::string> Faults() { return CheckStoreFile(post_office_, kDirectoryFile); }
};

}  // namespace ko::test
