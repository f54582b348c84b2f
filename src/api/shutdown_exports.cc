// The calls that shut a post office down and start it up again.

#include "api/export_frame.h"
#include "core/session/session.h"
#include "ko/administration_calls.h"
#include "postoffice/shutdown.h"
#include "postoffice/shutdown_marker.h"

namespace ko {
namespace {

template <typename Work>
KoError WithShutdownRight(KoHandle session, Work work) {
  return AnswerSessionCode(session, [&](Session& self) -> ApiError {
    if (!self.HasRight(KO_RIGHT_SHUTDOWN)) return ApiError::kNotPermitted;
    KO_RETURN_IF_ERROR(work(self.GetPostOffice()));
    return ApiError::kOk;
  });
}

}  // namespace

extern "C" {

KoError KO_CALL KoShutdownPO(KoHandle session, uint16_t minutes) {
  return WithShutdownRight(
      session, [&](PostOffice& post_office) { return ShutdownPostOffice(post_office, minutes); });
}

KoError KO_CALL KoStartupPO(KoHandle session) {
  return WithShutdownRight(session, StartupPostOffice);
}

KoError KO_CALL KoIsPOShutdownComplete(KoHandle session, uint16_t* complete) {
  return WithShutdownRight(session, [&](PostOffice& post_office) -> ApiError {
    if (complete == nullptr) return ApiError::kFailed;
    KO_ASSIGN_OR_RETURN(*complete, IsPostOfficeShutdownComplete(post_office));
    return ApiError::kOk;
  });
}

KoError KO_CALL KoIsPOShutdown(KoHandle session, uint16_t* shut_down, int16_t* minutes_left) {
  return AnswerSessionCode(session, [&](Session& self) -> ApiError {
    if (shut_down == nullptr || minutes_left == nullptr || !self.IsLoggedIn()) {
      return ApiError::kFailed;
    }
    KO_ASSIGN_OR_RETURN(const ShutdownState state, IsPostOfficeShutdown(self.PostOfficePath()));
    *shut_down = state.shut_down;
    *minutes_left = static_cast<int16_t>(state.minutes_left);
    return ApiError::kOk;
  });
}

}  // extern "C"
}  // namespace ko
