// The base of the lists that walk the links of one kind from or to one entry, in the order of the
// names of their other ends. An item is a link, and is known to callers by its other end.
#pragma once

#include <cstdint>

#include "core/lists/record_list.h"
#include "directory/links/link_changes.h"

namespace ko {

enum class LinkDirection : uint8_t { kFromEntry, kToEntry };

struct LinkQuery {
  LinkKind kind{};
  RecordId entry = 0;
  LinkDirection direction = LinkDirection::kFromEntry;
  CriteriaProgram filter = {};
};

class LinkCursor : public RecordList {
 public:
  // Answers the other end's id, its name in both orders and the size of that. A derived class
  // passes on what it does not know.
  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  ValueType ValueTypeOf(AttributeId id) const override;
  // Takes a name as the directory does: "Doe, Jane" or, for an exact match, "Jane Doe".
  ApiResult<ItemId> Match(AttributeId id, const AttributeInput& value, MatchFlags flags) override;

  // Any id can be made current, so this answers -1 unless the record is a live link of the list's
  // kind and entry. Whatever changes the link calls it under the lock.
  ApiResult<LinkRecord> OpenCurrentLink() const;

 protected:
  using RecordList::RecordList;

  // A derived class calls it from its static `Open`.
  ApiError Init(const LinkQuery& query);

  LinkKind link_kind() const { return kind_; }
  RecordId entry() const { return entry_; }

  // Commits the change that has made the link, and goes there.
  ApiError CommitNewLink(DirectoryChange& change, RecordId link);
  // Makes the link from the list's entry, and then does the same; -37 when it exists already.
  ApiError AddTarget(DirectoryChange& change, RecordId target, const LinkDetails& details = {});
  // Each of these is one whole change of the list's file.
  ApiError SetCurrentLinkField(const FieldAttribute& attribute, const AttributeInput& value);
  ApiError RemoveCurrentLink();

 private:
  bool is_from_entry() const { return direction_ == LinkDirection::kFromEntry; }

  LinkKind kind_{};
  RecordId entry_ = 0;
  LinkDirection direction_ = LinkDirection::kFromEntry;
};

}  // namespace ko
