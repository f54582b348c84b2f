// Making a new post office from a template directory, which holds the pack and a version table.
#pragma once

#include <string_view>

#include "postoffice/creation/post_office_setup.h"
#include "store/status.h"

namespace ko {

// `directory` is made if need be, but its parent is not (33401); one that holds a post office
// answers 33482 untouched. `name` is also the administrator's login name, and must be in the form
// that NormalizeUserName leaves alone (33404). A failure takes the new store files away again.
Status CreatePostOffice(std::string_view template_directory, std::string_view directory,
                        std::string_view name, const PostOfficeSetup& setup);

}  // namespace ko
