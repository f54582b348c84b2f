// The calls that log in and out, and that change and verify passwords.

#include "api/caller_arguments.h"
#include "api/credentials.h"
#include "api/export_frame.h"
#include "core/session/session.h"
#include "ko/session_calls.h"

namespace ko {
namespace {

ApiError LogInCaller(Session& session, const char* name,
                     const ApiResult<LoginCredentials>& credentials) {
  KO_ASSIGN_OR_RETURN(const std::string_view user, RequiredText(name));
  KO_RETURN_IF_ERROR(credentials);
  return session.Login(user, *credentials);
}

KoError ChangePasswordAttribute(KoHandle session, AttributeId id, const char* password) {
  return AnswerSessionCode(session, [&](Session& self) {
    return password != nullptr ? self.SetAttribute(id, std::string_view(password))
                               : ApiError::kFailed;
  });
}

KoError VerifyWith(KoHandle session, ApiError (Session::*verify)(std::string_view),
                   const char* password) {
  return AnswerSessionCode(session, [&](Session& self) {
    return password != nullptr ? (self.*verify)(password) : ApiError::kFailed;
  });
}

}  // namespace

extern "C" {

KoError KO_CALL KoLoginSession(KoHandle session, const char* name, const char* password) {
  return AnswerSessionCode(
      session, [&](Session& self) { return LogInCaller(self, name, TypedCredentials(password)); });
}

KoError KO_CALL KoEncryptedLoginSession(KoHandle session, const char* name, const void* block,
                                        uint16_t length) {
  return AnswerSessionCode(session, [&](Session& self) {
    return LogInCaller(self, name, EncryptedCredentials(block, length));
  });
}

KoError KO_CALL KoAlternateLoginSession(KoHandle session, const char* name,
                                        const KoCredentials* credentials) {
  return AnswerSessionCode(session, [&](Session& self) {
    return LogInCaller(self, name, GivenCredentials(credentials));
  });
}

KoError KO_CALL KoLoginGuestSession(KoHandle session) {
  return AnswerSessionCode(session, [](Session& self) { return self.LoginGuest(); });
}

KoError KO_CALL KoLogoutSession(KoHandle session) {
  // A failure shows only as the last error.
  IgnoreFailure(RunOn(session, [](Session& self) { return self.Logout(); }));
  return KO_OK;
}

KoError KO_CALL KoChangePassword(KoHandle session, const char* new_password) {
  return ChangePasswordAttribute(session, KO_ATTR_PASSWORD, new_password);
}

KoError KO_CALL KoVerifyOldPassword(KoHandle session, const char* password) {
  return VerifyWith(session, &Session::VerifyOldPassword, password);
}

KoError KO_CALL KoChangeCallPassword(KoHandle session, const char* new_password) {
  return ChangePasswordAttribute(session, KO_ATTR_CALL_PASSWORD, new_password);
}

KoError KO_CALL KoVerifyOldCallPassword(KoHandle session, const char* password) {
  return VerifyWith(session, &Session::VerifyOldCallPassword, password);
}

}  // extern "C"
}  // namespace ko
