// A way from the root of a tree down to one slot of a leaf, and how it is found and moved.
//
// The path holds copies of its nodes, taken at different times, while other processes may change
// the tree. A writer that defers its writes leaves every page that exists as it was: a split fills
// two new ones. One that does not splits a node in its own page, and moves the node's upper keys to
// a new page on its right, which only the parent's newer copy knows. So wherever the path goes from
// one node to the next through their parent, it takes a parent that the file held no earlier than
// the node it comes from or goes to; the commit writes the nodes nearer the root first, so that
// parent knows of every split that the node shows. A parent that no longer leads to the node
// answers 33496, and the search is then made again on a refreshed file (search_retries.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "store/indexes/index_node.h"
#include "store/indexes/key.h"
#include "store/indexes/key_comparison.h"
#include "store/status.h"

namespace ko {

class IndexTree;

inline constexpr size_t kMaxTreeDepth = 10;

enum class Direction : uint8_t { kForward, kBackward };

// A place in the order of an index, in which entries with equal keys follow their record ids. It
// refers to a key that its maker holds.
struct IndexPlace {
  static constexpr RecordId kBeforeAllRecords = 0;
  static constexpr RecordId kAfterAllRecords = std::numeric_limits<RecordId>::max();

  KeyView key;  // its first parts may do
  RecordId record = kBeforeAllRecords;
  // If given, the record's entry with these bytes is at this place, whatever the record now says.
  ByteView stored_key = {};
};

// A place that holds its key, for one that outlasts what it was made from.
struct KeptPlace {
  IndexPlace view() const { return {key, record}; }

  Key key;
  RecordId record = IndexPlace::kBeforeAllRecords;
};

// A tree that is damaged answers 33496, like one that changed under the path: it is too deep, lacks
// its sentinel, or makes one search meet more nodes than the file has pages. After a failure the
// path leads nowhere.
class TreePath {
 public:
  // Levels::Add sets every field.
  struct Level {
    Level() : node(PageKind::kLeafNode, 0) {}

    uint32_t page;
    IndexNode node;
    size_t slot;
    uint64_t read_at;  // when the page cache read the copy's page from the file
  };

  // The levels live in the path, so that a seek allocates nothing.
  class Levels {
   public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Level& operator[](size_t level) { return levels_[level]; }
    Level& back() { return levels_[size_ - 1]; }
    const Level& back() const { return levels_[size_ - 1]; }

    // The node is the caller's to fill. There must be room for another level.
    Level& Add(uint32_t page) {
      Level& level = levels_[size_++];
      level.page = page;
      level.slot = 0;
      level.read_at = 0;
      return level;
    }
    void pop_back() { --size_; }
    void clear() { size_ = 0; }
    // Keeps the first `count` levels, those nearest the root.
    void KeepFirst(size_t count) { size_ = count; }

   private:
    std::array<Level, kMaxTreeDepth> levels_;
    size_t size_ = 0;
  };

  explicit TreePath(IndexTree& tree) : tree_(tree) {}

  // Goes to the first entry that is not before `place`, which may be the sentinel, and answers
  // whether it is exactly there. 33481 when the index has no tree.
  Result<bool> Seek(const IndexPlace& place);
  // The same, for a path whose nodes are as new as the tree: where the leaf that it ends in holds
  // the place after its first entry and not after its last, the search stays in that leaf, since
  // every entry before the leaf is before its first. A walk through an index in order so meets
  // one node at each step rather than every node from the root down, and the entry after the
  // path's own is tried first, since look-ups in order most often want it.
  Result<bool> SeekNear(const IndexPlace& place);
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
  Levels& levels() { return levels_; }

 private:
  Result<KeyOrder> CompareWithSlot(const IndexPlace& place, const IndexNode& node,
                                   size_t slot) const;
  Result<size_t> SearchNode(const IndexPlace& place, const IndexNode& node) const;
  Status DescendToLeaf(const IndexPlace& place);
  Status ClimbToSibling(Direction direction);
  Status ReturnToParent(uint32_t child_page, uint64_t child_read_at);
  Status EnterChildFromRight();
  // Reads the node at `level` again, no earlier than `read_since`, and answers whether it still
  // chooses the child that the path goes on to. Where one does not, the path ends there.
  Result<bool> ChooseAgainFromRight(size_t level, uint64_t read_since);
  // The level's node as the file held it no earlier than `read_since`, a read_at of the cache.
  Status ReadAgain(Level& level, uint64_t read_since);
  Status EnterNode(uint32_t page);
  Status EnterChild() { return EnterNode(levels_.back().node.child(levels_.back().slot)); }

  IndexTree& tree_;
  Levels levels_;
  uint32_t nodes_met_ = 0;
};

}  // namespace ko
