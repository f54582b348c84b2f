/*
 * Carries the nodes of one tree between the page cache and copies in memory. Every read goes
 * through CopyNode, which checks that the page still belongs to this index. Both ways of writing
 * end in StoreNode, which raises the version by which cursors learn of the change.
 */
#include "store/indexes/index_tree.h"

#include "store/indexes/file_indexes.h"
#include "store/io/store_file.h"
#include "store/pages/file_growth.h"
#include "store/pages/logical_space.h"
#include "store/pages/page_cache.h"

namespace ko {

Result<uint32_t> IndexTree::GetRootPage() {
  if (root_ == 0) {
    KO_ASSIGN_OR_RETURN(root_, file_->indexes().ReadRoot(definition_->id));
  }
  return root_;
}

Result<IndexNode> IndexTree::ReadNode(uint32_t page) const {
  // The leaf kind is only a start, as CopyNode loads the page with its own kind.
  IndexNode node(PageKind::kLeafNode, definition_->key_length);
  KO_RETURN_IF_ERROR(CopyNode(page, node).status());
  return node;
}

Result<uint64_t> IndexTree::CopyNode(uint32_t page, IndexNode& node, uint64_t read_since) const {
  // A number past the last page never becomes an offset, and answers the same as a page of another
  // owner.
  if (page > kLastPageNumber) return Status::kIndexChanged;
  KO_ASSIGN_OR_RETURN(const PagePin pin,
                      GetPageForOffset(*file_, page * kPageBodySize, Space::kPages, read_since));
  if (pin.owner() != definition_->id) return Status::kIndexChanged;
  KO_RETURN_IF_ERROR(node.LoadPage(pin.kind(), definition_->key_length, pin.body()));
  return pin.read_at();
}

Status IndexTree::WriteNode(uint32_t page, const IndexNode& node, size_t height) {
  KO_ASSIGN_OR_RETURN(PagePin pin,
                      GetTypedPage(*file_, page, page_class(), static_cast<uint8_t>(height)));
  return StoreNode(pin, node);
}

Result<uint32_t> IndexTree::AppendNode(const IndexNode& node) {
  KO_ASSIGN_OR_RETURN(PagePin pin, AllocatePage(*file_, node.kind()));
  pin.set_class(page_class());
  // Without this owner CopyNode would refuse the page when it is read back.
  KO_RETURN_IF_ERROR(pin.SetOwner(definition_->id));
  KO_RETURN_IF_ERROR(StoreNode(pin, node));
  return pin.number();
}

PageClass IndexTree::page_class() const {
  if (definition_->id == kRecordIdIndex) return PageClass::kRecordIdIndex;
  return definition_->is_system_index() ? PageClass::kSystemIndex : PageClass::kOtherIndex;
}

Status IndexTree::StoreNode(PagePin& page, const IndexNode& node) {
  // Raised first, so that the version has moved even if the page cannot be made dirty.
  ++version_;
  KO_ASSIGN_OR_RETURN(const MutableByteView body, page.MarkPageDirty());
  node.StoreInto(body);
  return Status::kOk;
}

}  // namespace ko
