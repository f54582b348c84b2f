// The attributes of a session that are settings in a post office's directory entry.
#pragma once

#include <cstdint>

#include "core/session/stored_setting.h"

namespace ko {

class Session;

struct PostOfficeSetting : FieldAttribute {
  // In place of a right: only the post office's own login may set it.
  static constexpr uint32_t kOwnLoginOnly = 0;

  uint32_t right;
};

// Null when the attribute is no such setting.
const PostOfficeSetting* FindPostOfficeSetting(AttributeId id);

// A switch of the flags word is read from the post office at which the user is located. All else
// concerns the session's own.
ApiResult<AttributeValue> ReadPostOfficeSetting(const Session& session,
                                                const PostOfficeSetting& setting);
ApiError WritePostOfficeSetting(Session& session, const PostOfficeSetting& setting,
                                const AttributeInput& value);

}  // namespace ko
