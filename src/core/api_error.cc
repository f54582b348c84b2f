#include "core/api_error.h"

namespace ko {

ApiError MapStatusToApiError(Status status) {
  switch (status) {
    case Status::kOk:
      return ApiError::kOk;
    case Status::kNoSpace:
      return ApiError::kNoSpace;
    case Status::kPlatformEndOfFile:
      return ApiError::kEndOfFile;
    case Status::kNoCopyBuffer:
    case Status::kNoMemory:
    case Status::kNoBuffer:
    case Status::kConversionFailed:
      return ApiError::kNoMemory;
    case Status::kLockTimeout:
      return ApiError::kLockTimeout;
    case Status::kUnlockFailed:
      return ApiError::kUnlockFailed;
    case Status::kVersionExcluded:
      return ApiError::kVersionExcluded;
    case Status::kBadVersion:
      return ApiError::kBadClient;
    case Status::kVersionTooOld:
      return ApiError::kVersionTooOld;
    case Status::kLockedOut:
      return ApiError::kLockedOut;
    case Status::kPasswordExpired:
    case Status::kPasswordMustChange:
      return ApiError::kPasswordExpired;
    case Status::kPasswordTooShort:
      return ApiError::kPasswordShort;
    case Status::kWrongPassword:
      return ApiError::kWrongPassword;
    case Status::kLoginRefused:
      return ApiError::kLoginRefused;
    case Status::kShutDown:
      return ApiError::kShutDown;
    case Status::kDuplicateKey:
      return ApiError::kDuplicate;
    default:
      return ApiError::kFailed;
  }
}

}  // namespace ko
