// Checks a whole store file: the check values of its pages, records and blocks, the shape and order
// of its trees, and that each index holds exactly the keys that the records give.
//
//   EXPECT_THAT(CheckStoreFile(post_office, kDirectoryFile), IsEmpty());
#pragma once

#include <string>
#include <vector>

#include "store/store_file_id.h"

namespace ko {
class PostOfficeHandle;
}  // namespace ko

namespace ko::test {

// Answers one line for each fault. The file is opened if need be, a mailbox without its password,
// and is read afresh unless this handle has it locked.
std::vector<std::string> CheckStoreFile(PostOfficeHandle& post_office, StoreFileId id);

}  // namespace ko::test
