// What a login may do with bulletin boards.
#pragma once

#include <cstdint>

#include "core/session/session.h"

namespace ko {

// Also the board of the directory updates, and the links that are not marked visible.
inline bool SeesAllBoards(const Session& session) {
  return session.IsAdministrator() || session.HasRight(KO_RIGHT_BOARDS);
}

// KO_MAY_ bits. The directory updates rely on their board and on its name.
inline uint32_t PermittedBoardChanges(const Session& session, RecordId board) {
  if (!session.HasRight(KO_RIGHT_BOARDS)) return 0;
  if (board == session.ReservedEntryId()) return KO_MAY_ADD;
  return KO_MAY_ADD | KO_MAY_DELETE | KO_MAY_RENAME;
}

}  // namespace ko
