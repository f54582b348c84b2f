// The members of one entry: of a board those who list it or are offered it, of a mailing list its
// users, and of a post office the users who live there. An item is the link to a member, and its
// attributes are the member's.
#pragma once

#include <memory>

#include "directory/links/link_cursor.h"

namespace ko {

class MemberList final : public LinkCursor {
 public:
  // The owner is the entry on which the parent stands. `of_board` says which links count when that
  // is a board. Answers -55 for an entry that cannot have members, and -59 for a parent that stands
  // on no entries.
  static ApiResult<std::unique_ptr<MemberList>> Open(List& parent,
                                                     LinkKind of_board = LinkKind::kBoardListing);

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  // Succeeds and changes nothing.
  ApiError SetAttribute(AttributeId id, const AttributeInput& value) override;

  // Those of a post office are read-only (-1).
  ApiError Create(const NewItem& item) override { return AddMember(item.source, item.position); }
  ApiError Destroy() override { return RemoveMember(); }

 private:
  using LinkCursor::LinkCursor;

  bool is_public() const { return RecordClass() == kDirectoryFile; }
  ApiResult<AttributeValue> AskMember(AttributeId id);

  // `manner` is 0 or one of the KO_MEMBER_ values.
  ApiError AddMember(List* source, uint32_t manner);
  ApiError AddPublicMember(const DirectoryRecord& member, uint32_t manner);
  ApiError AddPrivateMember(const DirectoryRecord& member);
  ApiError RemoveMember();

  ApiResult<DirectoryRecord> OpenOwner(const DirectoryChange& change) const;
  ApiResult<bool> MayAdd(const DirectoryRecord& owner, RecordId member, uint32_t manner) const;
  bool MayRemove(const LinkRecord& link) const;
  uint32_t FlagsOfNewLink(RecordId member, uint32_t manner) const;
};

}  // namespace ko
