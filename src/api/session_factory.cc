#include "api/session_factory.h"

#include "core/session/registered_session.h"
#include "directory/directory_services.h"

namespace ko {

ApiResult<std::unique_ptr<Session>> OpenWholeSession(std::string_view path, OptionTable options,
                                                     uint32_t mode) {
  const auto open = mode == KO_SESSION_REGISTERED ? RegisteredSession::Open : Session::Open;
  return open(path, options, std::make_unique<DirectoryServices>());
}

ApiResult<std::unique_ptr<Session>> OpenApplicationSession(std::string_view path, const char* name,
                                                           const KoClientInfo& client) {
  const KoOption options[] = {{KO_OPT_APPLICATION_NAME, name}, {KO_OPT_CLIENT_INFO, &client}};
  return OpenWholeSession(path, options);
}

}  // namespace ko
