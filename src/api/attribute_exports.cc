// The calls that any handle takes.

#include "api/api_type.h"
#include "api/caller_arguments.h"
#include "api/export_frame.h"
#include "ko/handle_calls.h"

namespace ko {
namespace {

constexpr KoError kRefreshed = 1;

}  // namespace

extern "C" {

uint32_t KO_CALL KoType(KoHandle handle) {
  return AnswerFact(handle, [](Handle& self) {
    return RunCatching([&] { return ApiTypeOf(self); }).value_or(0);
  });
}

KoError KO_CALL KoGetLastError(KoHandle handle) {
  return AnswerFact(handle, [](Handle& self) {
    const ApiError error = self.GetLastError();
    self.SetLastError(ApiError::kOk);
    return ToCode(error);
  });
}

KoError KO_CALL KoRefresh(KoHandle handle) {
  if (handle == nullptr) return KO_OK;
  const ApiResult<bool> refreshed = RunOn(handle, [](Handle& self) { return self.Refresh(); });
  return refreshed.value_or(false) ? kRefreshed : ToCode(refreshed.status());
}

KoError KO_CALL KoRefreshNow(KoHandle handle) { return KoRefresh(handle); }

KoError KO_CALL KoGetAttribute(KoHandle handle, uint32_t id, void* value) {
  return AnswerCode(handle, [&](Handle& self) {
    if (value == nullptr) return ApiError::kFailed;
    if (id != KO_ATTR_OBJECT_TYPE) return self.CopyAttributeTo(id, value);
    // Every handle tells this, even one that answers nothing else before a login or a move.
    AttributeValue::Number(ShownObjectType(self)).WriteTo(id, value);
    return ApiError::kOk;
  });
}

KoError KO_CALL KoGetAttrSize(KoHandle handle, uint32_t id, uint32_t* size) {
  return AnswerCode(handle, [&](Handle& self) -> ApiError {
    if (size == nullptr) return ApiError::kFailed;
    const ApiResult<uint32_t> measured = self.GetAttrSize(id);
    *size = measured.value_or(0);
    return measured.status();
  });
}

KoError KO_CALL KoSetAttribute(KoHandle handle, uint32_t id, const void* value) {
  return AnswerCode(handle, [&](Handle& self) {
    if (value == nullptr) return ApiError::kFailed;
    return self.SetAttribute(id, AttributeInput::FromCaller(id, value));
  });
}

KoError KO_CALL KoSetBinaryAttr(KoHandle handle, uint32_t id, const void* data, uint32_t length) {
  return AnswerCode(handle, [&](Handle& self) -> ApiError {
    KO_ASSIGN_OR_RETURN(const ByteView bytes, CallerBytes(data, length));
    return self.SetBinaryAttr(id, bytes);
  });
}

}  // extern "C"
}  // namespace ko
