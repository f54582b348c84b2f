/*
 * Reads directory entries and walks the links from one to the next, for code that writes or looks
 * up an address. The directory works as a cursor: attributes are read from the entry on which it
 * stands. The helpers move it, and the functions that callers use hold a SavedPosition meanwhile.
 * The two home functions tell which post office counts as the session's own.
 */
#include "messages/recipients/directory_route.h"

#include <algorithm>
#include <utility>

#include "core/lists/list.h"
#include "core/session/session.h"

namespace ko {
namespace {

// Leaves the directory on the entry, as ChainFrom needs in order to read the entry's link next.
ApiResult<DirectoryEntryFacts> StandOnEntry(List& directory, RecordId entry) {
  KO_ASSIGN_OR_RETURN(const ItemId reached, directory.GoTo(entry));
  if (reached == kNoItem) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(std::string name, directory.GetText(KO_ATTR_DISPLAY_NAME));
  KO_ASSIGN_OR_RETURN(const uint32_t status, directory.GetNumber(KO_ATTR_ENTRY_STATUS));
  return DirectoryEntryFacts{entry, std::move(name), status};
}

// The chain from `first`, on which the directory stands.
ApiResult<std::vector<DirectoryEntryFacts>> ChainFrom(List& directory, DirectoryEntryFacts first,
                                                      AttributeId link) {
  std::vector<DirectoryEntryFacts> chain;
  chain.push_back(std::move(first));
  for (;;) {
    KO_ASSIGN_OR_RETURN(const RecordId next, directory.GetNumber(link));
    if (next == 0) return chain;
    // With P linked to Q and Q back to P, the second link leads to P, which is in the chain, and
    // the answer is kLoop. Without this test the walk would not end.
    if (std::ranges::find(chain, next, &DirectoryEntryFacts::id) != chain.end()) {
      return ApiError::kLoop;
    }
    KO_ASSIGN_OR_RETURN(DirectoryEntryFacts entry, StandOnEntry(directory, next));
    chain.push_back(std::move(entry));
  }
}

}  // namespace

ApiResult<DirectoryEntryFacts> ReadDirectoryEntry(List& directory, RecordId entry) {
  const SavedPosition saved(directory);
  return StandOnEntry(directory, entry);
}

ApiResult<std::vector<DirectoryEntryFacts>> FollowLinks(List& directory, RecordId start,
                                                        AttributeId link) {
  const SavedPosition saved(directory);
  KO_ASSIGN_OR_RETURN(DirectoryEntryFacts first, StandOnEntry(directory, start));
  return ChainFrom(directory, std::move(first), link);
}

ApiResult<std::vector<DirectoryEntryFacts>> FollowLinks(List& directory, DirectoryEntryFacts start,
                                                        AttributeId link) {
  const SavedPosition saved(directory);
  // Uses the id before start is moved into the chain. The name and status are taken as given and
  // not read again.
  KO_ASSIGN_OR_RETURN(const ItemId reached, directory.GoTo(start.id));
  if (reached == kNoItem) return ApiError::kFailed;
  return ChainFrom(directory, std::move(start), link);
}

ApiResult<RecordId> LookUpName(List& directory, std::string_view name) {
  // LookUpLocalEntry relies on this: it passes an empty comment for a recipient who has none.
  if (name.empty()) return RecordId{0};
  const SavedPosition saved(directory);
  return directory.Match(KO_ATTR_NAME, name, KO_MATCH_EXACT);
}

RecordId HomePostOffice(const Session& session) {
  const RecordId users = session.login().user_post_office;
  // A mobile session whose login holds no user post office falls back to the session's own.
  return session.IsMobileSession() && users != 0 ? users : session.PostOfficeId();
}

ApiResult<std::string> HomePostOfficeName(Session& session) {
  if (!session.IsMobileSession() || !session.IsLoggedIn()) return session.PostOfficeName();
  return session.GetText(KO_ATTR_USER_POST_OFFICE);
}

}  // namespace ko
