// What a session needs of the layers above it, whose classes it does not know. Each session owns
// one implementation, which it destroys while its post office is still open.
#pragma once

#include <cstdint>
#include <memory>

#include "core/api_error.h"
#include "store/record_ids.h"

namespace ko {

class List;
class Session;

// The lists, besides the directory, in which messages look recipients up.
enum class SessionList : uint8_t {
  kPrivateDirectory,  // all of the user's private entries
  kPrivateLists,      // the user's own mailing lists
  kPublicLists,       // the post office's mailing lists
  kPostOfficeBoards,
  kUserFolders,  // the top level of the folders that the user has made
};

class SessionServices {
 public:
  virtual ~SessionServices() = default;

  // A new list over the whole directory.
  virtual ApiResult<std::unique_ptr<List>> OpenDirectoryList(Session& session) = 0;
  virtual ApiResult<std::unique_ptr<List>> OpenList(Session& session, SessionList list) = 0;

  // The KO_RIGHT_ bits of the post office's link whose target is that entry; 0 without one.
  virtual ApiResult<uint32_t> RightsOfUser(Session& session, RecordId user) = 0;

  // The KO_DELEGATE_ bits of the owner's link whose target is the delegate's entry; 0 without one.
  // The session is not logged in yet.
  virtual ApiResult<uint32_t> DelegatePermission(Session& session, RecordId owner,
                                                 RecordId delegate) = 0;

  // Changes of the directory of which other post offices have yet to be told. They are gone after a
  // failed send too.
  virtual bool HasQueuedUpdates() const = 0;
  virtual ApiError SendQueuedUpdates(Session& session) = 0;
};

}  // namespace ko
