// The number by which two copies of one message are recognised, at whatever post office.
#pragma once

#include <cstdint>

#include "core/api_error.h"

namespace ko {

class Message;

// The low half stands for the sender and the subject, the high half for his post office and the
// time of sending.
ApiResult<uint32_t> MessageKey(Message& message);

}  // namespace ko
