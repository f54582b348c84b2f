// Sessions on a test's post office.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/session/session.h"
#include "support/post_office_fixture.h"
#include "support/scoped_environment.h"

namespace ko::test {

// What links in the directory would grant.
struct Grants {
  std::map<RecordId, uint32_t> rights;                          // by user
  std::map<std::pair<RecordId, RecordId>, uint32_t> delegates;  // by owner and delegate
};

// The services of a session without the layers above it. Its directory list shows KO_ATTR_NAME and
// lets it be set, and gives the entry's kind as KO_ATTR_ENTRY_STATUS.
std::unique_ptr<SessionServices> TestServices(const Grants& grants = {});

// The options of an application that every test's post office admits, after `first`.
std::vector<KoOption> TestOptions(std::vector<KoOption> first = {});

// A failure of either throws, which ends the test. Both work in a child process too.
std::unique_ptr<Session> OpenSession(const std::string& path, const Grants& grants = {});
std::unique_ptr<Session> OpenLoggedIn(const std::string& path, std::string_view name,
                                      std::string_view password = {}, const Grants& grants = {});

ApiError LogIn(Session& session, std::string_view name, std::string_view password = {});

// The temporary directories of its sessions lie in `temp_`.
class SessionTest : public PostOfficeTest {
 protected:
  std::unique_ptr<Session> Open() const { return OpenSession(office_.path(), grants_); }
  std::unique_ptr<Session> OpenAs(std::string_view name, std::string_view password = {}) const {
    return OpenLoggedIn(office_.path(), name, password, grants_);
  }
  std::unique_ptr<Session> OpenAsAdministrator() const {
    return OpenAs(kPostOfficeName, kAdministratorPassword);
  }

  TempDirectory temp_;
  ScopedEnvironment temp_variable_{"TMP", temp_.path()};
  Grants grants_;  // for the sessions that are opened from now on
};

}  // namespace ko::test
