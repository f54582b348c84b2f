/*
 * Checks a store file in two passes and collects a line of text for each fault. The first pass
 * reads record space from end to end without any index, and gathers the committed records and the
 * offsets of the blocks. The second takes those records as the truth: for each index it works out
 * the keys they should have, then walks the tree and ticks them off. A fault is noted and the
 * check goes on, while a status other than kOk ends the part that met it and is noted as a fault
 * too.
 */
#include "support/store_checker.h"

#include <map>
#include <optional>
#include <set>
#include <utility>

#include "store/indexes/index_list.h"
#include "store/indexes/index_tree.h"
#include "store/indexes/key_comparison.h"
#include "store/indexes/key_definition_set.h"
#include "store/indexes/record_key.h"
#include "store/indexes/tree_path.h"
#include "store/io/open_store_files.h"
#include "store/io/store_file.h"
#include "store/pages/page_cache.h"
#include "store/pages/piece_layout.h"
#include "store/records/attribute_definition.h"
#include "store/records/containers.h"
#include "store/records/record_cursor.h"
#include "store/records/store_file_reference.h"

namespace ko::test {
namespace {

using Faults = std::vector<std::string>;

// Collects what is wrong with one part of the file.
class FaultLog {
 public:
  // Keeps a reference to the list, so copies of a log all add to the same one, which has to
  // outlive them.
  FaultLog(Faults& faults, std::string subject) : faults_(faults), subject_(std::move(subject)) {}

  // The line is made of subject, fault and number, as in "index 5: no key for record 12".
  void Expect(bool holds, const char* fault, uint32_t number) const {
    if (!holds) faults_.push_back(subject_ + ": " + fault + " " + std::to_string(number));
  }
  void ExpectOk(Status status) const {
    Expect(status == Status::kOk, "cannot be read to its end, status",
           static_cast<uint32_t>(status));
  }

 private:
  Faults& faults_;
  std::string subject_;
};

// Finds the records without any index, by reading every page and all of record space in order.
class RecordSpaceCheck {
 public:
  RecordSpaceCheck(StoreFile& file, FaultLog log) : file_(file), log_(std::move(log)) {}

  // The order matters: items can be found only when all pages are in `space_`, and fields are
  // checked last because a block may lie behind the record that leads to it.
  Status Run() {
    KO_RETURN_IF_ERROR(ReadPages());
    const size_t end = file_.pages().ends.record_space;
    for (size_t offset = 0; offset < end;) {
      // Placement leaves zeros between one item and the next.
      if (space_.at(offset) == 0) {
        ++offset;
      } else {
        KO_ASSIGN_OR_RETURN(const size_t size, CheckItem(static_cast<uint32_t>(offset)));
        offset += size;
      }
    }
    for (const RecordCursor& record : records_) KO_RETURN_IF_ERROR(CheckFields(record));
    return Status::kOk;
  }

  const std::vector<RecordCursor>& records() const { return records_; }

 private:
  Status ReadPages() {
    for (uint32_t number = 0; number < file_.pages().ends.page_count(); ++number) {
      KO_ASSIGN_OR_RETURN(const PagePin page, GetPage(file_, number));
      const bool holds_records = page.kind() == PageKind::kRecords;
      log_.Expect(holds_records || page.kind() == PageKind::kInnerNode ||
                      page.kind() == PageKind::kLeafNode,
                  "unknown kind of page", number);
      // A node adds a full body of zeros, so that an offset in `space_` stays the page number
      // times kPageBodySize plus the place in the body. The walk in Run steps over these zeros
      // like any other gap.
      ByteWriter(space_).Padded(holds_records ? page.body() : ByteView(), kPageBodySize);
    }
    return Status::kOk;
  }

  // Checks the piece or block at `offset`, and answers its size.
  Result<size_t> CheckItem(uint32_t offset) {
    constexpr uint16_t kShortBlock = 0xF007;
    constexpr uint16_t kLongBlock = 0xF00F;
    const ByteView item = ByteView(space_).subspan(offset);
    ByteReader reader(item);
    const uint16_t magic = reader.U16();
    const uint64_t length = magic == kLongBlock ? reader.U32() : reader.U16();
    // Magic, length field and content, rounded up to an even size; the check value follows
    // directly. A short block with 5 bytes of content covers 4 + 5 = 9, so 10 bytes; a long one
    // has a length field of 4 bytes and covers 6 + 5 = 11, so 12.
    const uint64_t covered = (item.size() - reader.rest().size() + length + 1) / 2 * 2;
    if ((magic != kPieceMagic && magic != kShortBlock && magic != kLongBlock) ||
        !FitsWithin(covered, kCheckValueSize, item.size())) {
      // Without a size there is no way to find the next item, so the walk of record space ends
      // here.
      log_.Expect(false, "neither piece nor block at", offset);
      return Status::kBadRecordPiece;
    }

    const ByteView bytes = item.first(static_cast<size_t>(covered));
    // A changed record is sealed only when its file is committed.
    if (magic != kPieceMagic || !file_.is_locked()) {
      log_.Expect(CheckValueOf(bytes) == LoadU16(item, bytes.size()), "wrong check value at",
                  offset);
    }
    if (magic == kPieceMagic) {
      KO_RETURN_IF_ERROR(NotePiece(offset, bytes));
    } else {
      // CheckFields looks for the values of block fields among these offsets.
      blocks_.insert(offset);
    }
    return bytes.size() + kCheckValueSize;
  }

  // Turns the first piece of a record into a cursor. A continuation is passed over here, since it
  // is read as part of its record's chain. The size is tested first because the type and the id
  // are loaded from the header.
  Status NotePiece(uint32_t offset, ByteView piece) {
    if (piece.size() < kPieceHeaderSize) return Status::kBadRecordPiece;
    if (RecordType{LoadU16(piece, kPieceTypeOffset)} == RecordType::kContinuation) {
      return Status::kOk;
    }
    KO_ASSIGN_OR_RETURN(const RecordCursor record,
                        RecordCursor::OpenAt(file_, LoadU32(piece, kPieceIdOffset), offset));
    if (!record.is_new()) records_.push_back(record);
    return Status::kOk;
  }

  // Reading the entries follows the whole chain.
  Status CheckFields(const RecordCursor& record) const {
    KO_ASSIGN_OR_RETURN(const std::vector<FieldEntry> entries, record.Entries());
    for (const FieldEntry& entry : entries) {
      const auto definition = GetAttributeDefinition(file_.post_office(), entry.tag);
      // Only a nonzero value of a field that is defined as a block is an offset to look up.
      if (!definition.ok() || !definition->is_block() || entry.value == 0) continue;
      log_.Expect(blocks_.contains(entry.value), "a field leads to no block in record",
                  record.id());
    }
    return Status::kOk;
  }

  StoreFile& file_;
  FaultLog log_;
  Bytes space_;  // the logical space, with zeros in place of the nodes
  std::set<uint32_t> blocks_;
  std::vector<RecordCursor> records_;  // those that were ever committed
};

// Walks one tree, and ticks each entry off against the keys that the records give.
class TreeCheck {
 public:
  TreeCheck(const IndexTree& tree, FaultLog log) : tree_(tree), log_(std::move(log)) {}

  // The expected keys have to be complete before the walk, which takes each one out as it meets
  // its entry. What is left afterwards has no entry in the tree. With records 1, 2 and 3 and
  // entries for 1 and 3, record 2 is left and reported.
  Status Run(const std::vector<RecordCursor>& records) {
    for (const RecordCursor& record : records) KO_RETURN_IF_ERROR(ExpectKeyOf(record));
    KO_ASSIGN_OR_RETURN(const uint32_t root, ReadListedRoot(tree_.file(), definition().id));
    // Without a root nothing is walked: the listed count then has to be 0, and the expected keys
    // are all still there to be reported below.
    if (root != 0) {
      KO_RETURN_IF_ERROR(CheckNode(root, 1));
      log_.Expect(met_sentinel_, "no sentinel under root", root);
    }
    KO_ASSIGN_OR_RETURN(const uint32_t listed, ReadKeyCount(tree_.file(), definition().id));
    log_.Expect(listed == entry_count_, "the index list has the wrong count; it should be",
                entry_count_);
    // In these two cases a record without a key is no fault. Wrong, surplus or misplaced entries
    // have been reported by the walk all the same.
    if (definition().id != kChangedRecordsIndex && !definition().is_build_pending()) {
      for (const auto& missing : expected_) log_.Expect(false, "no key for record", missing.first);
    }
    return Status::kOk;
  }

 private:
  struct ExpectedEntry {
    Key key;
    uint32_t location = 0;
  };

  const KeyDefinition& definition() const { return tree_.definition(); }

  // Notes the key that a record should have in this index. Deleted records count only for the two
  // indexes that take all records; for the others, an empty answer from KeyInIndex means that the
  // record has no place in the index.
  Status ExpectKeyOf(const RecordCursor& record) {
    const bool takes_all =
        definition().id == kRecordIdIndex || definition().id == kChangedRecordsIndex;
    if (record.is_deleted() && !takes_all) return Status::kOk;
    KO_ASSIGN_OR_RETURN(std::optional<Key> key, takes_all ? BuildRecordKey(definition(), record)
                                                          : KeyInIndex(definition(), record));
    if (!key) return Status::kOk;
    // The first record with an id keeps its place in the map. A second one is a fault unless it is
    // deleted.
    const bool is_first =
        expected_.emplace(record.id(), ExpectedEntry{*std::move(key), record.offset()}).second;
    log_.Expect(is_first || record.is_deleted(), "two records have the id", record.id());
    return Status::kOk;
  }

  Status CheckNode(uint32_t page, size_t depth) {  // NOLINT(misc-no-recursion)
    // A page that is reached twice, by a loop or by two parents, ends the walk, as does too deep a
    // tree; so the recursion comes to an end on damaged links too.
    if (depth > kMaxTreeDepth || !pages_.insert(page).second) return Status::kIndexChanged;
    KO_ASSIGN_OR_RETURN(const IndexNode node, tree_.ReadNode(page));
    log_.Expect(!node.empty(), "an empty node is linked at page", page);
    if (node.is_leaf()) {
      // The first leaf sets the level for all others. Depth counts from 1 at the root, so a root
      // that is itself a leaf is reported.
      if (leaf_depth_ == 0) leaf_depth_ = depth;
      log_.Expect(depth == leaf_depth_ && depth > 1, "a leaf on the wrong level at page", page);
    }
    for (size_t slot = 0; slot < node.size(); ++slot) {
      if (node.is_leaf()) {
        KO_RETURN_IF_ERROR(CheckEntry(node.entry(slot)));
      } else {
        // The child goes first, because CheckBound compares the inner key with `last_`, which the
        // walk of the child has just moved on.
        KO_RETURN_IF_ERROR(CheckNode(node.child(slot), depth + 1));
        KO_RETURN_IF_ERROR(CheckBound(node.entry(slot), node.child(slot)));
      }
    }
    return Status::kOk;
  }

  // The entry met last is the greatest under that child.
  Status CheckBound(const IndexEntry& bound, uint32_t child) const {
    // Once the sentinel has been met, the inner key stands above it and is not compared with an
    // ordinary key.
    if (met_sentinel_ || !last_) return Status::kOk;
    KO_ASSIGN_OR_RETURN(const KeyOrder order,
                        CompareKeys(tree_.file(), definition(), last_->key, bound));
    // The inner key may equal the greatest key below it or be greater, but not smaller.
    log_.Expect(order != KeyOrder::kAfter, "too low an inner key above page", child);
    return Status::kOk;
  }

  // Checks one leaf entry against the key expected for its record, and its place against the entry
  // before it. Record 0 marks the sentinel, which has to come last and is left out of the count.
  Status CheckEntry(const IndexEntry& entry) {
    log_.Expect(!met_sentinel_, "after the sentinel comes record", entry.record);
    if (entry.record == 0) {
      met_sentinel_ = true;
      return Status::kOk;
    }
    ++entry_count_;
    // Counted above, but not looked up: the first entry of the record has already taken the
    // expected key out.
    if (RepeatsLastEntry(entry)) return Status::kOk;
    // Taking the key out makes a second entry for the same record show up as one too many.
    auto expected = expected_.extract(entry.record);
    log_.Expect(!expected.empty(), "a key too many for record", entry.record);
    if (expected.empty()) return Status::kOk;

    KO_ASSIGN_OR_RETURN(Bytes stored,
                        EncodeKey(tree_.file().post_office(), definition(), expected.mapped().key));
    // Compared as stored bytes, so a key that only sorts as equal is still reported.
    log_.Expect(AsText(stored) == AsText(entry.key), "a wrong key for record", entry.record);
    log_.Expect(entry.location == expected.mapped().location, "a wrong location for record",
                entry.record);
    KO_ASSIGN_OR_RETURN(const bool follows, FollowsLastEntry(entry));
    log_.Expect(follows, "out of order at record", entry.record);
    // Moves the key and its stored form away, so the comparisons above have to come first.
    last_ = {std::move(expected.mapped().key), entry.record, std::move(stored)};
    last_location_ = entry.location;
    return Status::kOk;
  }

  // A changed-records index that takes equal keys has an entry for each change of a record.
  bool RepeatsLastEntry(const IndexEntry& entry) const {
    return definition().id == kChangedRecordsIndex && definition().allows_duplicates() && last_ &&
           last_->record == entry.record && AsText(last_->stored_key) == AsText(entry.key) &&
           last_location_ == entry.location;
  }

  Result<bool> FollowsLastEntry(const IndexEntry& entry) const {
    if (!last_) return true;
    KO_ASSIGN_OR_RETURN(const KeyOrder order,
                        CompareKeys(tree_.file(), definition(), last_->key, entry));
    // Equal keys need an index that allows them, and then rising record ids: 7 before 9 is in
    // order, 9 before 7 or 7 twice is not.
    if (order != KeyOrder::kSame) return order == KeyOrder::kBefore;
    return definition().allows_duplicates() && last_->record < entry.record;
  }

  const IndexTree& tree_;
  FaultLog log_;
  std::map<RecordId, ExpectedEntry> expected_;
  std::set<uint32_t> pages_;
  struct LastEntry {
    Key key;
    RecordId record = 0;
    Bytes stored_key;
  };
  std::optional<LastEntry> last_;
  uint32_t last_location_ = 0;
  size_t leaf_depth_ = 0;
  uint32_t entry_count_ = 0;
  bool met_sentinel_ = false;
};

Status CheckIndexes(StoreFile& file, const std::vector<RecordCursor>& records, Faults& faults) {
  KO_ASSIGN_OR_RETURN(const KeyDefinitionSet set, ReadKeyDefinitions(file));
  std::vector<RecordId> defined;
  for (const auto& definition : set.definitions) {
    defined.push_back(definition->id);
    const IndexTree tree(file, definition);
    const FaultLog log(faults, "index " + std::to_string(definition->id));
    // A tree that cannot be read to its end is noted under its own index, and the next index is
    // still checked.
    log.ExpectOk(TreeCheck(tree, log).Run(records));
  }
  KO_ASSIGN_OR_RETURN(const std::vector<RecordId> listed, ListedIndexes(file));
  // Compares the order as well as the ids: 3, 5 against 5, 3 is a fault.
  if (listed != defined) faults.emplace_back("the index list does not match the definitions");
  return Status::kOk;
}

Status CheckWholeFile(PostOfficeHandle& post_office, StoreFileId id, Faults& faults) {
  KO_ASSIGN_OR_RETURN(const auto reference, StoreFileReference::Open(post_office, id));
  KO_RETURN_IF_ERROR(RefreshStoreFile(post_office, id));
  KO_ASSIGN_OR_RETURN(StoreFile* const file, FindOpenStoreFile(post_office, id));
  RecordSpaceCheck record_space(*file, FaultLog(faults, "record space"));
  // The indexes are judged by these records, so they are not checked if record space could not be
  // read through.
  KO_RETURN_IF_ERROR(record_space.Run());
  return CheckIndexes(*file, record_space.records(), faults);
}

}  // namespace

// An early end becomes one more line, after the faults found up to then; an empty list means that
// none was found.
std::vector<std::string> CheckStoreFile(PostOfficeHandle& post_office, StoreFileId id) {
  Faults faults;
  FaultLog(faults, "the file").ExpectOk(CheckWholeFile(post_office, id, faults));
  return faults;
}

}  // namespace ko::test
