// The short texts by which a list of messages shows whom each is for and what it holds.
#pragma once

#include <string>
#include <string_view>

#include "core/api_error.h"

namespace ko {

class Message;

// The work file of a directory update, with whose name the title of its item begins.
inline constexpr std::string_view kUpdateFileName = "QVZUPDAT";

// See KO_ATTR_RECIPIENT_SUMMARY and KO_ATTR_ITEM_KINDS.
ApiResult<std::string> RecipientSummary(Message& message);
ApiResult<std::string> ItemKindSummary(Message& message);

}  // namespace ko
