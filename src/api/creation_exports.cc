// The calls that create a post office.

#include "api/export_frame.h"
#include "api/lan_post_office.h"
#include "api/mobile_post_office.h"
#include "core/session/session.h"
#include "ko/administration_calls.h"

namespace ko {
namespace {

KoError AnswerCreation(ApiError (*create)(CreationRequest&), const char* name, const char* password,
                       const KoOption* options, uint16_t count) {
  return ToCode(RunLocked([&]() -> ApiError {
    KO_ASSIGN_OR_RETURN(auto request, CreationRequest::Read(name, password, options, count));
    return create(request);
  }));
}

}  // namespace

extern "C" {

KoError KO_CALL KoCreateLanPO(const char* name, const char* password, const KoOption* options,
                              uint16_t count) {
  return AnswerCreation(CreateLanPostOffice, name, password, options, count);
}

KoError KO_CALL KoCreateMobilePO(const char* name, const char* password, const KoOption* options,
                                 uint16_t count) {
  return AnswerCreation(CreateMobilePostOffice, name, password, options, count);
}

KoError KO_CALL KoCreatePO(KoHandle session) {
  return AnswerSessionCode(session, [](Session& /*self*/) { return ApiError::kUnsupported; });
}

}  // extern "C"
}  // namespace ko
