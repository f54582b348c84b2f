// Checks what the entries and the links of a post office promise each other. It reads the records
// for itself and shares no code with the directory layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ko::test {

// What an injected failure may leave behind in other files once the directory has committed, or has
// tried to: mailboxes that no entry names, and containers and private copies of deleted entries.
enum class Leftovers : uint8_t { kAreFaults, kAreAllowed };

// The faults of the directory and of every private directory. Links must match the fields, names
// and kinds of their ends, nothing may point at what is gone or go round in a circle, and the
// active-user count and the mailboxes must be those that the entries call for.
std::vector<std::string> CheckDirectory(const std::string& post_office_path,
                                        Leftovers leftovers = Leftovers::kAreFaults);

}  // namespace ko::test
