// A post office with one user, for the tests of logins and passwords.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "postoffice/login/login.h"
#include "store/pages/built_in_key.h"
#include "support/post_office_fixture.h"

namespace ko::test {

inline constexpr std::string_view kJane = "Doe, Jane";

inline LoginCredentials Typing(std::string_view password) {
  return PasswordCredentials{std::string(password)};
}

// `passwords` has NULs between them.
inline LoginCredentials Listing(std::string_view passwords) {
  BlockCredentials credentials{.length = static_cast<uint16_t>(passwords.size())};
  CopyBytes(AsBytes(passwords), credentials.block);
  ScrambleWithBuiltInKey(credentials.block);
  return credentials;
}

inline LoginCredentials Answering(std::string_view stored_password) {
  return ChallengeCredentials{"<42@hq>", MakeChallengeDigest("<42@hq>", stored_password)};
}

// Logs in and out again, and answers the failure or the warning.
inline Status TryLogin(PostOffice& post_office, std::string_view name,
                       const LoginCredentials& credentials) {
  KO_ASSIGN_OR_RETURN(const Login login, LoginUser(post_office, name, credentials));
  return FirstFailure(LogoutUser(post_office, login.mailbox), login.warning);
}

class LoginFixture : public PostOfficeTest {
 protected:
  Status Try(std::string_view name, const LoginCredentials& credentials) {
    return TryLogin(*post_office_, name, credentials);
  }
  PostOfficeHandle& store() { return post_office_->store(); }

  std::unique_ptr<PostOffice> post_office_ = office_.Open();
  TestEntry jane_ = office_.AddUser(kJane, "Secret");
};

}  // namespace ko::test
