// What turns the unpacked files of a template into one particular post office.
#pragma once

#include <string_view>

#include "postoffice/creation/post_office_setup.h"
#include "store/record_ids.h"
#include "store/status.h"

namespace ko {

class PostOffice;

// Puts code page and language into the dictionary's key page, where the first open looks for them.
Status WriteLocale(std::string_view directory, const PostOfficeSetup& setup);

// Makes the post office's own entry with its settings, stamps each file with a new unique id, and
// names the folders of the mailbox template. Answers the entry, which has no mailbox yet.
Result<RecordId> WriteFirstRecords(PostOffice& post_office, std::string_view name,
                                   const PostOfficeSetup& setup);

}  // namespace ko
