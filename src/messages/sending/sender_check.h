// Under which names a session may send.
#pragma once

#include "core/api_error.h"

namespace ko {

class Message;

// Answers -13 when a sender or an author of the message is none of the session's own names: those
// of its user, of the alias that he logged in by, and of the delegate who acts for him. Each of
// them is at the session's own post office, so a location that names another answers -13 too.
// Administrators, post offices, which relay, and the users of a mobile post office may use any.
ApiError CheckSender(Message& message);

}  // namespace ko
