// The routes within a private directory. An entry of the user's own making is addressed through
// another user or located at a post office, and so leads to a copy of a public entry, or nowhere.
// A chain that would loop, or does, answers -60.
#pragma once

#include <string>

#include "directory/entries/directory_change.h"

namespace ko {

struct PrivateRoute {
  // The public entry for which this one stands. When there is one, the rest is empty.
  RecordId public_entry = 0;
  // The public entry of the post office through which it is reached, or 0.
  RecordId located_at = 0;
  std::string address_text = {};
  std::string post_office_name = {};  // of the last one on the way; empty without a location
};

ApiResult<PrivateRoute> ResolveChain(const Session& session, const DirectoryRecord& entry);

// Makes a user the alias of a target that is a user, or locates a user or a post office at a target
// that is a post office. Its aliases go with it. Answers -59 for any other pair, and -13 for a
// copy.
ApiError Reroute(DirectoryChange& change, RecordId entry, RecordId target);

}  // namespace ko
