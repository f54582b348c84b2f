// Checks a whole post office: each store file and the directory with their own checkers, and then
// that the mailboxes and the message index agree.
//
//   EXPECT_THAT(CheckWholePostOffice(office_.path()), IsEmpty());
#pragma once

#include <string>
#include <vector>

#include "support/directory_checker.h"

namespace ko::test {

// Answers one line for each fault. Every entry must have its body, with as many holds by the
// mailbox's owner as deleting the entries would give up; the totals of every folder must equal its
// contents; and no two bodies may overlap. A hold that no entry needs counts as a leftover.
std::vector<std::string> CheckWholePostOffice(const std::string& directory,
                                              Leftovers leftovers = Leftovers::kAreFaults);

}  // namespace ko::test
