// Damages the nodes of a file's trees, then searches them, and changes records so that keys come
// and go. The input is a list of patches: a byte for the node, two for the place, one for the
// content.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/indexes/file_indexes.h"
#include "store/indexes/index_handle.h"
#include "store/indexes/index_maintenance.h"
#include "store/indexes/index_tree.h"
#include "store/indexes/key_definition_set.h"
#include "store/pages/page_cache.h"
#include "store/records/record_calls.h"
#include "support/record_fixture.h"

namespace ko::test {
namespace {

class NodeVictim {
 public:
  NodeVictim() {
    // Three slots to a node make a deep tree of few records, and the short part cuts every name.
    RequireStep(
        CreateKeyDefinition(post_office_, kIndex,
                            {.name = "Name",
                             .flags = kIndexDefinitionFlag | kDuplicateKeysFlag,
                             .record_types = {RecordType::kDirectoryEntry},
                             .parts = {KeyPartDescription::Text(FieldTag::kName, 3),
                                       KeyPartDescription::HashedText(FieldTag::kName).Descending(),
                                       KeyPartDescription::Text(FieldTag::kName, 120)}}));
    for (char letter = 'a'; letter < 'm'; ++letter) {
      records_.push_back(AddRecord(post_office_, kDirectoryFile, RecordType::kDirectoryEntry,
                                   {{FieldTag::kName, std::string("Ann") + letter}}));
    }
    for (const RecordId index : {kIndex.id, kRecordIdIndex, kDefinitionsIndex}) NoteNodesOf(index);
  }

  void Attack(ByteView patches) {
    const StoreChange abandoned = RequireStep(StoreChange::Begin(post_office_, kDirectoryFile));
    for (; patches.size() >= 4; patches = patches.subspan(4)) {
      PagePin page = RequireStep(GetPage(file_, nodes_[patches[0] % nodes_.size()]));
      RequireStep(page.MarkPageDirty())[LoadU16(patches, 1) % kPageBodySize] = patches[3];
    }
    Search();
    Change();
  }

 private:
  static constexpr RecordReference kIndex = {kDirectoryFile, kEntriesByName};

  void NoteNodesOf(RecordId index) {
    IndexTree& tree = *RequireStep(file_.indexes().Find(index));
    nodes_.push_back(RequireStep(tree.GetRootPage()));
    for (size_t next = nodes_.size() - 1; next < nodes_.size(); ++next) {
      const IndexNode node = RequireStep(tree.ReadNode(nodes_[next]));
      for (size_t slot = 0; !node.is_leaf() && slot < node.size(); ++slot) {
        nodes_.push_back(node.child(slot));
      }
    }
  }

  // Any status will do, but every walk must end.
  void Search() {
    IgnoreFailure(ReadKeyDefinitions(file_));
    IndexHandle cursor = RequireStep(OpenFilteredIndex(
        post_office_, kIndex, {SearchKey::Text(0, AsBytes("A"), MatchMode::kAbove)}));
    for (bool moved = cursor.FirstKey().ok(); moved;) moved = cursor.NextKey().ok();
    cursor.SetIndexVerifyRecords(true);
    for (bool moved = cursor.LastKey().ok(); moved;) moved = cursor.PrevKey().ok();
    IgnoreFailure(cursor.FindLastKey({SearchKey::Text(1, AsBytes({"Annc", sizeof "Annc"}))}));
    IgnoreFailure(cursor.SeekRecordKey(records_[5].id));
  }

  void Change() {
    for (size_t i = 0; i < 3; ++i) {
      IgnoreFailure(DeleteRecord(post_office_, records_[i]));
      IgnoreFailure(SetRecordData(post_office_, records_[i + 3], FieldTag::kName, "Anni"));
    }
  }

  FakeClock clock_;
  RecordDirectory store_;
  PostOfficeHandle& post_office_ = store_.OpenHandle();
  StoreFile& file_ = *post_office_.open_files().Find(kDirectoryFile);
  std::vector<RecordReference> records_;
  std::vector<uint32_t> nodes_;
};

}  // namespace
}  // namespace ko::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ko::test::NodeVictim victim;
  victim.Attack({data, size});
  return 0;
}
