// The calls that read one or two attributes of a session.

#include <string>

#include "api/caller_arguments.h"
#include "api/export_frame.h"
#include "core/session/session.h"
#include "ko/session_calls.h"

namespace ko {
namespace {

// These calls have one code for all failures. The cause is the last error.
template <typename Work>
KoError AnswerOkOrFailed(KoHandle session, Work work) {
  return IsOk(RunOn(session, work)) ? KO_OK : KO_ERR_FAILED;
}

// Answers the length without the terminator.
ApiResult<uint16_t> CopyTextFact(Session& session, AttributeId id, char* buffer, uint16_t size) {
  KO_ASSIGN_OR_RETURN(const std::string text, session.GetText(id));
  KO_RETURN_IF_ERROR(CopyWholeText(text, buffer, size));
  return static_cast<uint16_t>(text.size());
}

KoError CopyNumberFact(KoHandle session, AttributeId id, uint32_t* number) {
  return AnswerOkOrFailed(session, [&](Session& self) {
    return number != nullptr ? self.CopyAttributeTo(id, number) : ApiError::kFailed;
  });
}

uint16_t ReadSwitchFact(KoHandle session, AttributeId id, uint16_t if_unanswered) {
  const auto value = RunOn(session, [&](Session& self) { return self.GetNumber(id); });
  return static_cast<uint16_t>(value.value_or(if_unanswered));
}

}  // namespace

extern "C" {

uint16_t KO_CALL KoAdminName(KoHandle session, char* buffer, uint16_t size) {
  return AnswerNumber(session, [&](Session& self) {
    return CopyTextFact(self, KO_ATTR_ADMINISTRATOR_NAME, buffer, size);
  });
}

uint16_t KO_CALL KoPostOfficeName(KoHandle session, char* buffer, uint16_t size) {
  return AnswerNumber(session, [&](Session& self) -> ApiResult<uint16_t> {
    const AttributeId id =
        self.IsMobileSession() ? KO_ATTR_USER_POST_OFFICE : KO_ATTR_POST_OFFICE_NAME;
    KO_ASSIGN_OR_RETURN(const uint16_t length, CopyTextFact(self, id, buffer, size));
    return static_cast<uint16_t>(length + 1);
  });
}

KoError KO_CALL KoPostOfficePath(KoHandle session, char* buffer, uint16_t size) {
  return AnswerOkOrFailed(session, [&](Session& self) {
    return CopyTextFact(self, KO_ATTR_POST_OFFICE_PATH, buffer, size);
  });
}

KoError KO_CALL KoPostOfficeCreateDate(KoHandle session, uint32_t* date) {
  return CopyNumberFact(session, KO_ATTR_CREATION_DATE, date);
}

KoError KO_CALL KoPostOfficeLifetime(KoHandle session, uint32_t* lifetime) {
  return CopyNumberFact(session, KO_ATTR_LIFETIME, lifetime);
}

KoError KO_CALL KoLastReclaimDateTime(KoHandle session, uint32_t* date, uint32_t* time) {
  return AnswerOkOrFailed(session, [&](Session& self) -> ApiError {
    if (date == nullptr || time == nullptr) return ApiError::kFailed;
    KO_RETURN_IF_ERROR(self.CopyAttributeTo(KO_ATTR_RECLAIM_DATE, date));
    return self.CopyAttributeTo(KO_ATTR_RECLAIM_TIME, time);
  });
}

KoError KO_CALL KoUserID(KoHandle session, uint32_t* id, char* name, uint16_t size) {
  return AnswerOkOrFailed(session, [&](Session& self) -> ApiError {
    if (id == nullptr) return ApiError::kFailed;
    // A registered session has a preference under this id.
    KO_ASSIGN_OR_RETURN(const AttributeValue mailbox, self.Session::GetAttribute(KO_ATTR_MAILBOX));
    *id = mailbox.NumberFor(KO_ATTR_MAILBOX);
    if (name == nullptr) return ApiError::kOk;
    KO_ASSIGN_OR_RETURN(const std::string user, self.GetText(KO_ATTR_NAME));
    IgnoreFailure(CopyWholeText(user, name, size));  // the id alone is an answer
    return ApiError::kOk;
  });
}

uint16_t KO_CALL KoFaxEnabled(KoHandle session) {
  return ReadSwitchFact(session, KO_ATTR_FAX_ENABLED, 1);
}

uint16_t KO_CALL KoTrashEnabled(KoHandle session) {
  return ReadSwitchFact(session, KO_ATTR_TRASH_ENABLED, 0);
}

uint16_t KO_CALL KoMsgLogEnabled(KoHandle session) {
  return ReadSwitchFact(session, KO_ATTR_MESSAGE_LOG_ENABLED, 0);
}

uint16_t KO_CALL KoGetAutoReceipt(KoHandle session) {
  return ReadSwitchFact(session, KO_ATTR_AUTO_RECEIPT, 0);
}

uint16_t KO_CALL KoLoginType(KoHandle session) {
  return AnswerFact(session, [](Session& self) { return self.LoginKind(); });
}

uint16_t KO_CALL KoAdminLoggedIn(KoHandle session) {
  return AnswerFact(session, [](Session& self) -> uint16_t { return self.IsAdministrator(); });
}

}  // extern "C"
}  // namespace ko
