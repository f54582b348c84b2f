// One index of an open file: its definition and the pages of its tree. The file and all cursors on
// the index share this object, and learn through it that the tree has changed or is gone.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "store/indexes/index_node.h"
#include "store/indexes/key_definition.h"
#include "store/pages/page_pin.h"
#include "store/status.h"

namespace ko {

class StoreFile;

class IndexTree {
 public:
  IndexTree(StoreFile& file, std::shared_ptr<const KeyDefinition> definition)
      : file_(&file), definition_(std::move(definition)) {}

  // The file was closed, or the index deleted. Nothing else may be called afterwards.
  void Close() { file_ = nullptr; }
  bool is_open() const { return file_ != nullptr; }

  StoreFile& file() const { return *file_; }
  const KeyDefinition& definition() const { return *definition_; }
  // The same index, as the file's definitions were loaded again.
  void Redefine(std::shared_ptr<const KeyDefinition> definition) {
    definition_ = std::move(definition);
  }

  // Nodes that were read at another version may be out of date.
  uint64_t version() const { return version_; }
  // Another process may have changed the tree, or this one's changes were thrown away.
  void MarkStale() {
    ++version_;
    root_ = 0;
  }

  // 0 while the index has no tree. Once it has one, its root never moves.
  Result<uint32_t> GetRootPage();
  // A root of 0 is read again at each call, since another client may give the index its tree.
  bool knows_root() const { return root_ != 0; }
  void LearnRoot(uint32_t root) { root_ = root; }

  // Answers 33496 for a page that is no node of this tree.
  Result<IndexNode> ReadNode(uint32_t page) const;
  // The same into `node`, answering when the page cache read the page from the file. A page that
  // the cache read before `read_since`, a read_at of the cache, is read again: see
  // PageCache::GetPageReadSince.
  Result<uint64_t> CopyNode(uint32_t page, IndexNode& node, uint64_t read_since = 0) const;
  // `height` counts the levels below the node: 0 for a leaf.
  Status WriteNode(uint32_t page, const IndexNode& node, size_t height);
  // Writes the node to a new page, and answers its number.
  Result<uint32_t> AppendNode(const IndexNode& node);

 private:
  PageClass page_class() const;
  Status StoreNode(PagePin& page, const IndexNode& node);

  StoreFile* file_;
  std::shared_ptr<const KeyDefinition> definition_;
  uint32_t root_ = 0;
  uint64_t version_ = 0;
};

}  // namespace ko
