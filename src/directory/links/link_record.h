// A link ties two entries of one file together, and holds copies of their names and kinds by which
// the indexes sort it. Here links are found and read.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/api_error.h"
#include "postoffice/entry_kinds.h"
#include "store/records/record_cursor.h"

namespace ko {

// In the flags word of a link from a board.
inline constexpr uint32_t kVisibleLinkFlag = 0x100;   // ordinary users see it
inline constexpr uint32_t kAssignedLinkFlag = 0x200;  // its target did not choose it

// These three tell one link from another.
struct Link {
  LinkKind kind{};
  RecordId source = 0;
  RecordId target = 0;
};

struct LinkRecord : Link {
  // Answers -1 unless the record is a link that has not been deleted.
  static ApiResult<LinkRecord> Open(PostOfficeHandle& post_office, RecordReference link);

  RecordId id() const { return record.id(); }

  RecordCursor record;
};

ApiResult<std::optional<LinkRecord>> FindLink(PostOfficeHandle& post_office, StoreFileId file,
                                              const Link& link);

// A field of a link of the directory; 0 without the link or the field.
ApiResult<uint32_t> ReadLinkNumber(PostOfficeHandle& post_office, const Link& link, FieldTag field);

// An entry's links of one kind or of all, by their kinds and then by the names of their other ends.
ApiResult<std::vector<LinkRecord>> LinksFrom(PostOfficeHandle& post_office, RecordReference source,
                                             std::optional<LinkKind> kind = std::nullopt);
ApiResult<std::vector<LinkRecord>> LinksTo(PostOfficeHandle& post_office, RecordReference target,
                                           std::optional<LinkKind> kind = std::nullopt);

}  // namespace ko
