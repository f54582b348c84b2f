// Making and removing links, in the file of a change.
#pragma once

#include <cstdint>

#include "directory/entries/directory_change.h"
#include "directory/links/link_record.h"

namespace ko {

struct LinkDetails {
  uint32_t flags = 0;
  FieldList fields = {};
};

// These three answer the link's id, -14 for a deleted target, and otherwise -1 unless both ends are
// live entries.

ApiResult<RecordId> CreateLinkRecord(DirectoryChange& change, const Link& link,
                                     const LinkDetails& details = {});
// A link that exists already is left as it is, and that is no failure.
ApiResult<RecordId> AddLink(DirectoryChange& change, const Link& link,
                            const LinkDetails& details = {});
// As `AddLink`. A member of the board of the directory updates starts with all of it read.
ApiResult<RecordId> AddListMemberLink(DirectoryChange& change, const Link& link,
                                      const LinkDetails& details = {});

// With a board's listing goes, after the commit, its target's container for that board.
ApiError RemoveLink(DirectoryChange& change, LinkRecord link);
// Answers whether there was such a link.
ApiResult<bool> RemoveLinkIfPresent(DirectoryChange& change, const Link& link);

// Each writes the entry's field, or removes it for 0, replaces the link that mirrors the field, and
// commits the entry. They check nothing and move nobody else: see entry_routing.h for that.
ApiError SetLocation(DirectoryChange& change, DirectoryRecord& entry, RecordId location);
ApiError SetAddressLink(DirectoryChange& change, DirectoryRecord& entry, RecordId address);

}  // namespace ko
