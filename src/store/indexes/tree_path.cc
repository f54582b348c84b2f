#include "store/indexes/tree_path.h"

#include <cstddef>
#include <optional>

#include "store/indexes/index_tree.h"
#include "store/io/store_file.h"
#include "store/pages/file_pages.h"

namespace ko {
namespace {

// Every place is before the sentinel, so a seek that runs off the tree has found it missing.
Status RequireSentinel(Status status) {
  return status == Status::kKeyNotFound ? Status::kIndexChanged : status;
}

// A parent read again after its child shows whether the child still hangs there, and where.
std::optional<size_t> SlotOfChild(const IndexNode& parent, uint32_t child) {
  for (size_t slot = 0; slot < parent.size(); ++slot) {
    if (parent.child(slot) == child) return slot;
  }
  return std::nullopt;
}

// A writer that finds a child split again each time it is read again cannot be waited out.
constexpr int kMaxChildChoices = 3;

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

Result<bool> TreePath::SeekNear(const IndexPlace& place) {
  if (levels_.empty() || !levels_.back().node.is_leaf() || levels_.back().node.size() < 2) {
    return Seek(place);
  }
  Level& leaf = levels_.back();
  // Look-ups in the order of the index most often want the entry after the one the path is on.
  if (const size_t next = leaf.slot + 1; next < leaf.node.size()) {
    KO_ASSIGN_OR_RETURN(const KeyOrder against_here, CompareWithSlot(place, leaf.node, leaf.slot));
    if (against_here == KeyOrder::kAfter) {
      KO_ASSIGN_OR_RETURN(const KeyOrder against_next, CompareWithSlot(place, leaf.node, next));
      if (against_next != KeyOrder::kAfter) {
        BeginSearch();
        leaf.slot = next;
        return against_next == KeyOrder::kSame;
      }
    }
  }
  KO_ASSIGN_OR_RETURN(const KeyOrder against_first, CompareWithSlot(place, leaf.node, 0));
  if (against_first != KeyOrder::kAfter) return Seek(place);
  KO_ASSIGN_OR_RETURN(const size_t slot, SearchNode(place, leaf.node));
  if (slot == leaf.node.size()) return Seek(place);
  BeginSearch();
  leaf.slot = slot;
  KO_ASSIGN_OR_RETURN(const KeyOrder order, CompareWithEntry(place));
  return order == KeyOrder::kSame;
}

// A step back meets the sentinel only in an old copy of the node that held it until it split, which
// a newer parent leads to from the page that holds it now. It is no entry, and the step goes on.
Status TreePath::StepSlot(Direction direction) {
  do {
    KO_RETURN_IF_ERROR(ClimbToSibling(direction));
    while (!levels_.back().node.is_leaf() && !levels_.back().node.empty()) {
      KO_RETURN_IF_ERROR(direction == Direction::kForward ? EnterChild() : EnterChildFromRight());
    }
  } while (levels_.back().node.empty() || (direction == Direction::kBackward && is_at_sentinel()));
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

// Moves on by one slot in the lowest node that has one left in that direction. Each parent on the
// way up is taken again, since it may have split, or a child of it, after the path passed it.
Status TreePath::ClimbToSibling(Direction direction) {
  while (true) {
    Level& level = levels_.back();
    if (direction == Direction::kForward && level.slot + 1 < level.node.size()) {
      ++level.slot;
      return Status::kOk;
    }
    if (direction == Direction::kBackward && level.slot > 0) {
      --level.slot;
      return Status::kOk;
    }
    const uint32_t child_page = level.page;
    const uint64_t child_read_at = level.read_at;
    levels_.pop_back();
    if (levels_.empty()) return Status::kKeyNotFound;
    KO_RETURN_IF_ERROR(ReturnToParent(child_page, child_read_at));
  }
}

// A parent that no longer leads to the child has lost it to a sibling that the path does not know.
Status TreePath::ReturnToParent(uint32_t child_page, uint64_t child_read_at) {
  Level& parent = levels_.back();
  KO_RETURN_IF_ERROR(ReadAgain(parent, child_read_at));
  if (parent.slot < parent.node.size() && parent.node.child(parent.slot) == child_page) {
    return Status::kOk;
  }
  const std::optional<size_t> slot = SlotOfChild(parent.node, child_page);
  if (!slot) return Status::kIndexChanged;
  parent.slot = *slot;
  return Status::kOk;
}

// A split in place leaves the lower keys where they were and moves the others to a new page, to the
// right. A walk forward meets that page when it leaves the child; one backward must know of it
// before it enters the child. So a child that is newer than its parent's copy has the parent read
// again, and is chosen again (ChooseAgainFromRight).
Status TreePath::EnterChildFromRight() {
  const size_t parent_level = levels_.size() - 1;
  for (int choice = 0; choice < kMaxChildChoices; ++choice) {
    KO_RETURN_IF_ERROR(EnterChild());
    Level& child = levels_.back();
    if (!child.node.empty()) child.slot = child.node.size() - 1;
    if (child.read_at < levels_[parent_level].read_at) return Status::kOk;
    KO_ASSIGN_OR_RETURN(const bool is_same, ChooseAgainFromRight(parent_level, child.read_at));
    // A choice made again higher up is entered as the walk goes on down.
    if (is_same || levels_.size() <= parent_level) return Status::kOk;
  }
  return Status::kIndexChanged;
}

// The last child before where the walk comes from: the next child, or the node's end. A node read
// again that the walk entered at its end is newer than its parent's copy in turn, and may have lost
// its end to a sibling of its own, which only that parent knows: so the parent chooses again as
// well, and so on up to where the walk turned down.
Result<bool> TreePath::ChooseAgainFromRight(size_t level, uint64_t read_since) {
  Level& node = levels_[level];
  const uint32_t chosen = node.node.child(node.slot);
  const std::optional<uint32_t> came_from = node.slot + 1 < node.node.size()
                                                ? std::optional(node.node.child(node.slot + 1))
                                                : std::nullopt;
  KO_RETURN_IF_ERROR(ReadAgain(node, read_since));
  std::optional<size_t> boundary = node.node.size();
  if (came_from) {
    boundary = SlotOfChild(node.node, *came_from);
  } else if (!SlotOfChild(node.node, chosen)) {
    boundary.reset();
  }
  if (!boundary || *boundary == 0) return Status::kIndexChanged;
  node.slot = *boundary - 1;
  const bool is_same = node.node.child(node.slot) == chosen;
  if (!came_from && level > 0 && levels_[level - 1].read_at < node.read_at) {
    KO_ASSIGN_OR_RETURN(const bool is_same_above, ChooseAgainFromRight(level - 1, node.read_at));
    if (!is_same_above) return false;
  }
  if (!is_same) {
    levels_.KeepFirst(level + 1);
  }
  return is_same;
}

Status TreePath::ReadAgain(Level& level, uint64_t read_since) {
  KO_ASSIGN_OR_RETURN(level.read_at, tree_.CopyNode(level.page, level.node, read_since));
  return Status::kOk;
}

// The node is copied straight into its level, which goes again if the copy fails.
Status TreePath::EnterNode(uint32_t page) {
  if (levels_.size() == kMaxTreeDepth) return Status::kIndexChanged;
  Level& level = levels_.Add(page);
  const Result<uint64_t> read_at = tree_.CopyNode(page, level.node);
  Status entered = read_at.status();
  if (read_at.ok()) {
    level.read_at = *read_at;
    if (++nodes_met_ > tree_.file().pages().ends.page_count()) entered = Status::kIndexChanged;
  }
  if (entered != Status::kOk) levels_.pop_back();
  return entered;
}

}  // namespace ko
