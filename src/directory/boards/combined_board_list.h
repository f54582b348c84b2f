// The post office's boards and the logged-in user's as one list, in the order of their names. A
// board that both have shows twice.
#pragma once

#include <memory>

#include "core/lists/merged_list.h"
#include "directory/boards/bulletin_board_list.h"

namespace ko {

class CombinedBoardList final : public MergedList {
 public:
  // The type is KO_OBJECT_COMBINED_BOARDS for the listings, or KO_OBJECT_OFFERED_BOARDS.
  static ApiResult<std::unique_ptr<CombinedBoardList>> Open(
      Session& session, ObjectType type = KO_OBJECT_COMBINED_BOARDS);
  // Stands on one link, and cannot be walked.
  static std::unique_ptr<CombinedBoardList> OpenOnLink(Session& session, ObjectType type,
                                                       RecordId link);

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  // As a list of boards does. A board that is made or added becomes current.
  ApiError Create(const NewItem& item) override;

  // The list whose board is current, and under which that board's messages are opened.
  BulletinBoardList& CurrentBoardList() const;

 private:
  using MergedList::MergedList;

  ApiResult<bool> Precedes(List& a, List& b) override;
  ApiError AlignSubLists(List& found, AttributeId id, const AttributeInput& value) override;
};

// The list itself if it is a list of boards, the current one of a combined list, or else null.
BulletinBoardList* BoardListOf(List& list);

}  // namespace ko
