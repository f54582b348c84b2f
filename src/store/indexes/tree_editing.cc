#include "store/indexes/tree_editing.h"

#include <utility>

#include "store/indexes/index_list.h"
#include "store/indexes/index_tree.h"
#include "store/indexes/tree_path.h"
#include "store/io/store_file.h"
#include "store/post_office_handle.h"
#include "store/records/all_or_nothing.h"
#include "store/records/record_chain.h"

namespace ko {
namespace {

constexpr uint32_t kSentinelLocation = 0xFFFFFFFF;

// How many slots of an overfull node, the new one at `added` among them, stay in the left half.
size_t LeftSizeOfSplit(const IndexNode& node, size_t added) {
  const size_t old_size = node.size() - 1;
  // Ascending keys arrive just before the last slot. The left half then stays full, for no key is
  // likely to come its way again.
  const size_t left_of_old = old_size - (added == old_size - 1 ? 1 : old_size / 2);
  size_t left_size = left_of_old + (added < left_of_old ? 1 : 0);
  // A node of two or three slots would be left full on the new slot's side. The next key of a run
  // would split it again, and its parent with it, and ten keys could fill ten levels.
  if (added < left_size && left_size == node.capacity()) {
    --left_size;
  } else if (added >= left_size && node.size() - left_size == node.capacity()) {
    ++left_size;
  }
  return left_size;
}

// Makes one change at the end of a path, and carries it up as far as it reaches.
class PathEditor {
 public:
  PathEditor(IndexTree& tree, TreePath& path) : tree_(tree), levels_(path.levels()) {}

  // Puts `slot` before the one that the path is on.
  Status Insert(Bytes slot) {
    while (true) {
      TreePath::Level& level = levels_.back();
      level.node.InsertSlot(level.slot, slot);
      if (level.node.fits_in_page()) return tree_.WriteNode(level.page, level.node, height());
      if (levels_.size() == 1) return SplitRoot();
      KO_ASSIGN_OR_RETURN(slot, SplitBelowRoot());
    }
  }

  // Removes the slot that the path is on. Nodes are never merged; an empty one leaves its parent.
  Status Remove() {
    for (; !levels_.empty(); levels_.pop_back()) {
      TreePath::Level& level = levels_.back();
      level.node.RemoveSlot(level.slot);
      KO_RETURN_IF_ERROR(tree_.WriteNode(level.page, level.node, height()));
      if (!level.node.empty()) return Status::kOk;
      KO_RETURN_IF_ERROR(CountAbandonedPage());
    }
    return Status::kIndexChanged;  // the tree had lost its sentinel
  }

 private:
  // The slots that lead to the two halves of a node.
  struct Halves {
    Bytes left;
    Bytes right;
    bool new_slot_went_left = false;
  };

  enum class LeftHalf : uint8_t { kInPlace, kOnNewPage };

  // Splits the last node of the path, which has one slot too many.
  Result<Halves> Split(LeftHalf left_half) {
    TreePath::Level& level = levels_.back();
    const size_t left_size = LeftSizeOfSplit(level.node, level.slot);
    const bool went_left = level.slot < left_size;
    const IndexNode right = level.node.SplitOff(left_size);

    uint32_t left_page = level.page;
    if (left_half == LeftHalf::kInPlace) {
      KO_RETURN_IF_ERROR(tree_.WriteNode(left_page, level.node, height()));
    } else {
      KO_ASSIGN_OR_RETURN(left_page, tree_.AppendNode(level.node));
    }
    KO_ASSIGN_OR_RETURN(const uint32_t right_page, tree_.AppendNode(right));
    return Halves{IndexNode::InnerSlot(level.node.last_key(), left_page),
                  IndexNode::InnerSlot(right.last_key(), right_page), went_left};
  }

  Status SplitRoot() {
    if (depth_ == kMaxTreeDepth) return Status::kTreeTooDeep;
    KO_ASSIGN_OR_RETURN(const Halves halves, Split(LeftHalf::kOnNewPage));
    IndexNode root(PageKind::kInnerNode, tree_.definition().key_length);
    root.InsertSlot(0, halves.left);
    root.InsertSlot(1, halves.right);
    return tree_.WriteNode(levels_.back().page, root, depth_);
  }

  // Leaves the path in the parent, whose copy now leads to one half, and answers the slot that is
  // still to be inserted there for the other.
  Result<Bytes> SplitBelowRoot() {
    // With deferred writes the old page stays as it is, for readers that are on their way to it.
    const bool keep_old_page = tree_.file().post_office().mode().deferred_writes;
    KO_ASSIGN_OR_RETURN(Halves halves,
                        Split(keep_old_page ? LeftHalf::kOnNewPage : LeftHalf::kInPlace));
    if (keep_old_page) KO_RETURN_IF_ERROR(CountAbandonedPage());

    levels_.pop_back();
    TreePath::Level& parent = levels_.back();
    parent.node.RemoveSlot(parent.slot);
    if (halves.new_slot_went_left) {
      parent.node.InsertSlot(parent.slot, halves.right);
      return std::move(halves.left);
    }
    parent.node.InsertSlot(parent.slot++, halves.left);
    return std::move(halves.right);
  }

  // Of the last node of the path. Leaves are all as deep, and a split of the root raises it.
  size_t height() const { return depth_ - levels_.size(); }

  Status CountAbandonedPage() {
    return AddToHeaderCounter(tree_.file(), FieldTag::kDeletedBytes, kPageSize).status();
  }

  IndexTree& tree_;
  TreePath::Levels& levels_;
  size_t depth_ = levels_.size();
};

// A root over one leaf, which holds the sentinel.
Status CreateTree(IndexTree& tree) {
  const KeyDefinition& definition = tree.definition();
  KO_ASSIGN_OR_RETURN(const Bytes key, SentinelKey(tree.file().post_office(), definition));
  IndexNode leaf(PageKind::kLeafNode, definition.key_length);
  leaf.InsertSlot(0, IndexNode::LeafSlot({key, 0, kSentinelLocation}));
  KO_ASSIGN_OR_RETURN(const uint32_t leaf_page, tree.AppendNode(leaf));
  IndexNode root(PageKind::kInnerNode, definition.key_length);
  root.InsertSlot(0, IndexNode::InnerSlot(key, leaf_page));
  KO_ASSIGN_OR_RETURN(const uint32_t root_page, tree.AppendNode(root));
  return WriteListedRoot(tree.file(), definition.id, root_page);
}

Status SeekPlaceForNewKey(IndexTree& tree, TreePath& path, const Key& key, RecordId record) {
  KO_ASSIGN_OR_RETURN(const uint32_t root, tree.GetRootPage());
  if (root == 0) KO_RETURN_IF_ERROR(CreateTree(tree));
  if (tree.definition().allows_duplicates()) return path.Seek({key, record}).status();

  KO_RETURN_IF_ERROR(path.Seek({key, IndexPlace::kBeforeAllRecords}));
  if (path.is_at_sentinel()) return Status::kOk;
  KO_ASSIGN_OR_RETURN(const KeyOrder order,
                      CompareKeys(tree.file(), tree.definition(), key, path.entry()));
  return order == KeyOrder::kSame ? Status::kDuplicateKey : Status::kOk;
}

// Puts a new key's slot into the tree. Its count is the caller's to change.
Status EnterKey(IndexTree& tree, const Key& key, ByteView stored, RecordId record,
                uint32_t location) {
  TreePath path(tree);
  KO_RETURN_IF_ERROR(SeekPlaceForNewKey(tree, path, key, record));
  return PathEditor(tree, path).Insert(IndexNode::LeafSlot({stored, record, location}));
}

// The same for a key that goes.
Status TakeOutKey(IndexTree& tree, const Key& key, const Bytes& stored, RecordId record) {
  TreePath path(tree);
  KO_ASSIGN_OR_RETURN(const bool is_there, path.Seek({key, record, stored}));
  if (!is_there) return Status::kKeyNotFound;
  return PathEditor(tree, path).Remove();
}

}  // namespace

Status InsertKey(IndexTree& tree, const Key& key, RecordId record, uint32_t location) {
  StoreFile& file = tree.file();
  KO_ASSIGN_OR_RETURN(const Bytes stored, EncodeKey(file.post_office(), tree.definition(), key));
  return AllOrNothing(file, [&]() -> Status {
    KO_RETURN_IF_ERROR(EnterKey(tree, key, stored, record, location));
    return UpdateKeyCount(file, tree.definition().id, 1);
  });
}

Status InsertKeyOnce(IndexTree& tree, const Key& key, RecordId record, uint32_t location) {
  const Result<bool> is_there = TreePath(tree).Seek({key, record});
  if (is_there.status() != Status::kKeyNotFound) KO_RETURN_IF_ERROR(is_there);
  return is_there.value_or(false) ? Status::kOk : InsertKey(tree, key, record, location);
}

Status DeleteKey(IndexTree& tree, const Key& key, RecordId record) {
  StoreFile& file = tree.file();
  KO_ASSIGN_OR_RETURN(const Bytes stored, EncodeKey(file.post_office(), tree.definition(), key));
  return AllOrNothing(file, [&]() -> Status {
    KO_RETURN_IF_ERROR(TakeOutKey(tree, key, stored, record));
    return UpdateKeyCount(file, tree.definition().id, -1);
  });
}

Status InsertKey(IndexTree& tree, const Key& key, RecordId record, uint32_t location,
                 KeyCountChanges& counts) {
  StoreFile& file = tree.file();
  KO_ASSIGN_OR_RETURN(const Bytes stored, EncodeKey(file.post_office(), tree.definition(), key));
  KO_RETURN_IF_ERROR(
      AllOrNothing(file, [&] { return EnterKey(tree, key, stored, record, location); }));
  counts.Add(tree.definition().id, 1);
  return Status::kOk;
}

Status DeleteKey(IndexTree& tree, const Key& key, RecordId record, KeyCountChanges& counts) {
  StoreFile& file = tree.file();
  KO_ASSIGN_OR_RETURN(const Bytes stored, EncodeKey(file.post_office(), tree.definition(), key));
  KO_RETURN_IF_ERROR(AllOrNothing(file, [&] { return TakeOutKey(tree, key, stored, record); }));
  counts.Add(tree.definition().id, -1);
  return Status::kOk;
}

Status ChangeKeysTogether(StoreFile& file, FunctionRef<Status(KeyCountChanges&)> change) {
  KeyCountChanges counts;
  Status changed = Status::kOk;
  const Status counted = AllOrNothing(file, [&]() -> Status {
    changed = change(counts);
    // A change that failed half-way has voided the bracket already.
    KO_RETURN_IF_ERROR(CheckChangeAllowed(file));
    return counts.Write(file);
  });
  return FirstFailure(changed, counted);
}

}  // namespace ko
