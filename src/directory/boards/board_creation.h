// Making a bulletin board, with the link by which the post office lists or offers it.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/api_error.h"
#include "ko/directory_attributes.h"
#include "store/record_ids.h"

namespace ko {

class Session;

enum class BoardPurpose : uint32_t {
  kListed = KO_CREATE_BOARD,
  kUnlisted = KO_CREATE_UNLISTED_BOARD,
  kOffered = KO_CREATE_OFFERED_BOARD,
  kDirectoryUpdates = KO_CREATE_UPDATES_BOARD,
};

struct NewBoard {
  RecordId entry = 0;
  RecordId link = 0;  // an unlisted board has none
};

// One whole change of the directory, for which it tests no right. The name is as it is to be
// stored.
ApiResult<NewBoard> AddBoardEntry(Session& session, std::string_view name, BoardPurpose purpose);

}  // namespace ko
