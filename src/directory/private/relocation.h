// A mobile post office takes the name of the post office to which its user belongs. When he moves,
// so does it.
#pragma once

#include <string_view>

#include "core/api_error.h"

namespace ko {

class Session;

// Makes the post office of that name the own one, with the settings of the present one, and moves
// the user there. The directory and the user's private directory both have it afterwards; answers
// -1 unless one of them had it before, and -13 unless a user is logged in to a mobile post office.
ApiError RenamePostOffice(Session& session, std::string_view name);

}  // namespace ko
