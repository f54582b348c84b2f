// A way from the root of a tree down to one slot of a leaf, and how it is found and moved.
//
// The path holds copies of its nodes, and that is what lets a reader do without the lock. With
// deferred writes a key never moves within the pages that exist: a split fills two new ones and
// leaves the old one as it was. So however old a copy is, the pages below it still hold every key
// of its range that has not been deleted since.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "store/indexes/index_node.h"
#include "store/indexes/key.h"
#include "store/indexes/key_comparison.h"
#include "store/status.h"

namespace ko {

class IndexTree;

inline constexpr size_t kMaxTreeDepth = 10;

enum class Direction : uint8_t { kForward, kBackward };

// A place in the order of an index, in which entries with equal keys follow their record ids.
struct IndexPlace {
  static constexpr RecordId kBeforeAllRecords = 0;
  static constexpr RecordId kAfterAllRecords = std::numeric_limits<RecordId>::max();

  Key key;  // its first parts may do
  RecordId record = kBeforeAllRecords;
  // If given, the record's entry with these bytes is at this place, whatever the record now says.
  Bytes stored_key = {};
};

// A tree that is damaged answers 33496: it is too deep, lacks its sentinel, or makes one search
// meet more nodes than the file has pages. After a failure the path leads nowhere.
class TreePath {
 public:
  struct Level {
    uint32_t page;
    IndexNode node;
    size_t slot = 0;
  };

  explicit TreePath(IndexTree& tree) : tree_(tree) {}

  // Goes to the first entry that is not before `place`, which may be the sentinel, and answers
  // whether it is exactly there. 33481 when the index has no tree.
  Result<bool> Seek(const IndexPlace& place);
  // Goes to the neighbouring entry, as part of the same search. 33481 when there is none.
  Status StepSlot(Direction direction);
  // What follows is a search of its own, although it starts here.
  void BeginSearch() { nodes_met_ = 0; }

  IndexEntry entry() const { return levels_.back().node.entry(levels_.back().slot); }
  bool is_at_sentinel() const { return entry().record == 0; }
  Result<KeyOrder> CompareWithEntry(const IndexPlace& place) const {
    return CompareWithSlot(place, levels_.back().node, levels_.back().slot);
  }

  // The root comes first.
  std::vector<Level>& levels() { return levels_; }

 private:
  Result<KeyOrder> CompareWithSlot(const IndexPlace& place, const IndexNode& node,
                                   size_t slot) const;
  Result<size_t> SearchNode(const IndexPlace& place, const IndexNode& node) const;
  Status DescendToLeaf(const IndexPlace& place);
  Status ClimbToSibling(Direction direction);
  Status EnterNode(uint32_t page);
  Status EnterChild() { return EnterNode(levels_.back().node.child(levels_.back().slot)); }

  IndexTree& tree_;
  std::vector<Level> levels_;
  uint32_t nodes_met_ = 0;
};

}  // namespace ko
