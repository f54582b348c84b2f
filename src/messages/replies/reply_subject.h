// The subject of a reply: "Plans" is answered by "Re: Plans", and that by "Re[2]: Plans".
#pragma once

#include <string>
#include <string_view>

namespace ko {

// All prefixes that the subject has are added up into one. The result is cut to a subject's length.
std::string ReplySubjectFor(std::string_view subject);

}  // namespace ko
