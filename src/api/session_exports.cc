// The calls that open and close sessions, and that make choices for the life of one.

#include "api/caller_arguments.h"
#include "api/export_frame.h"
#include "api/registered_application.h"
#include "api/session_factory.h"
#include "ko/session_calls.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

// What stands in for the descriptor of an application that gives none.
constexpr KoClientInfo kUndescribedClient{
    .program = 1, .platform = 103, .major = 8, .revision = 3, .release = 1, .build = 33};

KoHandle OpenUndescribedSession(const char* path, const char* name, uint16_t id) {
  return ReleaseToCaller(RunLocked([&]() -> ApiResult<std::unique_ptr<Session>> {
    KO_ASSIGN_OR_RETURN(const std::string_view directory, RequiredText(path));
    KO_ASSIGN_OR_RETURN(auto session, OpenApplicationSession(directory, name, kUndescribedClient));
    session->client().application_id = id;
    return session;
  }));
}

template <typename Choice>
void Choose(KoHandle session, Choice choice) {
  IgnoreFailure(RunOn(session, [&](Session& self) {
    choice(self);
    return ApiError::kOk;
  }));
}

LockWaitCallback WrapLockCallback(KoLockCallback procedure) {
  if (procedure == nullptr) return nullptr;
  return [procedure](LockWaitEvent event) { return procedure(static_cast<uint32_t>(event)) != 0; };
}

SessionErrorProc WrapErrorProc(KoSessionErrorProc procedure) {
  if (procedure == nullptr) return nullptr;
  return [procedure](TroubleEvent event) { procedure(static_cast<uint32_t>(event), 0, 0); };
}

}  // namespace

extern "C" {

uint16_t KO_CALL KoVersion() { return KO_VERSION; }

uint16_t KO_CALL KoRegisterApp(const char* name, uint16_t id) {
  RegisterApplication(name, id);
  return id;
}

KoHandle KO_CALL KoOpenSession(const char* path) {
  const RegisteredApplication application = CurrentApplication();
  return OpenUndescribedSession(path, application.name.data(), application.id);
}

KoHandle KO_CALL KoOpenServiceSession(const char* path, const char* application_name,
                                      uint16_t application_id, uint32_t /*mode*/) {
  return OpenUndescribedSession(path, application_name, application_id);
}

KoHandle KO_CALL KoOpenRegisteredSession(const char* path, uint32_t mode, KoError* error,
                                         const KoOption* options, uint16_t count) {
  auto session = RunLocked([&]() -> ApiResult<std::unique_ptr<Session>> {
    if (path == nullptr || (options == nullptr && count != 0)) return ApiError::kFailed;
    return OpenWholeSession(path, {options, count}, mode);
  });
  if (error != nullptr) *error = ToCode(session.status());
  return ReleaseToCaller(std::move(session));
}

KoError KO_CALL KoCloseSession(KoHandle session) {
  return AnswerClosing(
      session, [](Session& /*self*/) { return ApiError::kOk; }, ApiError::kOk);
}

void KO_CALL KoSetAutoReceipt(KoHandle session, uint16_t on) {
  IgnoreFailure(
      RunOn(session, [&](Session& self) { return self.SetAttribute(KO_ATTR_AUTO_RECEIPT, on); }));
}

void KO_CALL KoSetSender(KoHandle session, uint16_t first, uint16_t second, uint32_t value) {
  Choose(session, [&](Session& self) { self.client().SetSender(first, second, value); });
}

void KO_CALL KoSetTaskCallBack(KoHandle session, KoTaskCallback procedure) {
  Choose(session, [&](Session& self) { self.SetTaskCallback(procedure); });
}

void KO_CALL KoSetLockCallBack(KoHandle session, KoLockCallback procedure) {
  Choose(session, [&](Session& self) {
    self.GetPostOfficeHandle().SetLockCallBack(WrapLockCallback(procedure));
  });
}

void KO_CALL KoSetSessionErrorProc(KoHandle session, KoSessionErrorProc procedure) {
  Choose(session, [&](Session& self) {
    self.GetPostOfficeHandle().SetSessionErrorProc(WrapErrorProc(procedure));
  });
}

}  // extern "C"
}  // namespace ko
