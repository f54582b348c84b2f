#include "store/indexes/tree_path.h"

#include <utility>

#include "store/indexes/index_tree.h"
#include "store/io/store_file.h"
#include "store/pages/file_pages.h"

namespace ko {
namespace {

// Every place is before the sentinel, so a seek that runs off the tree has found it missing.
Status RequireSentinel(Status status) {
  return status == Status::kKeyNotFound ? Status::kIndexChanged : status;
}

}  // namespace

Result<bool> TreePath::Seek(const IndexPlace& place) {
  levels_.clear();
  BeginSearch();
  KO_ASSIGN_OR_RETURN(const uint32_t root, tree_.GetRootPage());
  if (root == 0) return Status::kKeyNotFound;
  KO_RETURN_IF_ERROR(EnterNode(root));
  if (levels_.back().node.is_leaf()) return Status::kIndexChanged;
  KO_RETURN_IF_ERROR(RequireSentinel(DescendToLeaf(place)));

  // The descent stops short at an entry that is out of date.
  while (true) {
    KO_ASSIGN_OR_RETURN(const KeyOrder order, CompareWithEntry(place));
    if (order == KeyOrder::kSame || order == KeyOrder::kBefore) return order == KeyOrder::kSame;
    KO_RETURN_IF_ERROR(RequireSentinel(StepSlot(Direction::kForward)));
  }
}

Status TreePath::StepSlot(Direction direction) {
  do {
    KO_RETURN_IF_ERROR(ClimbToSibling(direction));
    while (!levels_.back().node.is_leaf() && !levels_.back().node.empty()) {
      KO_RETURN_IF_ERROR(EnterChild());
      Level& entered = levels_.back();
      if (direction == Direction::kBackward && !entered.node.empty()) {
        entered.slot = entered.node.size() - 1;
      }
    }
  } while (levels_.back().node.empty());
  return Status::kOk;
}

Result<KeyOrder> TreePath::CompareWithSlot(const IndexPlace& place, const IndexNode& node,
                                           size_t slot) const {
  const IndexEntry entry = node.entry(slot);
  if (node.is_leaf()) {
    if (entry.record == 0) return KeyOrder::kBefore;
    if (entry.record == place.record && AsText(entry.key) == AsText(place.stored_key)) {
      return KeyOrder::kSame;
    }
  }
  KO_ASSIGN_OR_RETURN(const KeyOrder order,
                      CompareKeys(tree_.file(), tree_.definition(), place.key, entry));
  if (order != KeyOrder::kSame) return order;
  if (place.record == IndexPlace::kAfterAllRecords) return KeyOrder::kAfter;
  return node.is_leaf() ? OrderOf(place.record, entry.record) : KeyOrder::kSame;
}

// The first slot that `place` is not after, or the node's size. An inner node's last child takes
// all that the others do not.
Result<size_t> TreePath::SearchNode(const IndexPlace& place, const IndexNode& node) const {
  size_t low = 0;
  size_t high = node.is_leaf() || node.empty() ? node.size() : node.size() - 1;
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    KO_ASSIGN_OR_RETURN(const KeyOrder order, CompareWithSlot(place, node, middle));
    if (order == KeyOrder::kAfter) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

// Inner keys are only upper bounds, and tell neither equal keys nor cut texts apart. So a child may
// turn out to lie wholly before the place, and the search then goes on in the next one.
Status TreePath::DescendToLeaf(const IndexPlace& place) {
  while (true) {
    Level& level = levels_.back();
    KO_ASSIGN_OR_RETURN(level.slot, SearchNode(place, level.node));
    if (level.slot == level.node.size()) {
      KO_RETURN_IF_ERROR(ClimbToSibling(Direction::kForward));
    } else if (level.node.is_leaf()) {
      return Status::kOk;
    }
    KO_RETURN_IF_ERROR(EnterChild());
  }
}

// Moves on by one slot in the lowest node that has one left in that direction.
Status TreePath::ClimbToSibling(Direction direction) {
  for (; !levels_.empty(); levels_.pop_back()) {
    Level& level = levels_.back();
    if (direction == Direction::kForward && level.slot + 1 < level.node.size()) {
      ++level.slot;
      return Status::kOk;
    }
    if (direction == Direction::kBackward && level.slot > 0) {
      --level.slot;
      return Status::kOk;
    }
  }
  return Status::kKeyNotFound;
}

Status TreePath::EnterNode(uint32_t page) {
  if (levels_.size() == kMaxTreeDepth) return Status::kIndexChanged;
  KO_ASSIGN_OR_RETURN(IndexNode node, tree_.ReadNode(page));
  if (++nodes_met_ > tree_.file().pages().ends.page_count()) return Status::kIndexChanged;
  levels_.push_back({page, std::move(node)});
  return Status::kOk;
}

}  // namespace ko
