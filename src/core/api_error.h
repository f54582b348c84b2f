// What the object layers answer: the API's error codes, which ko/errors.h explains.
#pragma once

#include "ko/errors.h"
#include "platform/result.h"
#include "store/status.h"

namespace ko {

enum class [[nodiscard]] ApiError : KoError{
    kOk = KO_OK,
    kFailed = KO_ERR_FAILED,
    kHeaderFull = KO_ERR_HEADER_FULL,
    kShortWrite = KO_ERR_SHORT_WRITE,
    kBadFile = KO_ERR_BAD_FILE,
    kNoMemory = KO_ERR_NO_MEMORY,
    kWrongPassword = KO_ERR_WRONG_PASSWORD,
    kPasswordShort = KO_ERR_PASSWORD_SHORT,
    kPasswordExpired = KO_ERR_PASSWORD_EXPIRED,
    kNotLoggedIn = KO_ERR_NOT_LOGGED_IN,
    kLockedOut = KO_ERR_LOCKED_OUT,
    kBadHeader = KO_ERR_BAD_HEADER,
    kNotPermitted = KO_ERR_NOT_PERMITTED,
    kNoSuchUser = KO_ERR_NO_SUCH_USER,
    kOpenFailed = KO_ERR_OPEN_FAILED,
    kWrongFormat = KO_ERR_WRONG_FORMAT,
    kBadColumn = KO_ERR_BAD_COLUMN,
    kLockTimeout = KO_ERR_LOCK_TIMEOUT,
    kUnlockFailed = KO_ERR_UNLOCK_FAILED,
    kNoSession = KO_ERR_NO_SESSION,
    kLoginRefused = KO_ERR_LOGIN_REFUSED,
    kDuplicate = KO_ERR_DUPLICATE,
    kUnknownAttribute = KO_ERR_UNKNOWN_ATTRIBUTE,
    kTextTooLong = KO_ERR_TEXT_TOO_LONG,
    kWrongEntry = KO_ERR_WRONG_ENTRY,
    kFolderBeneathItself = KO_ERR_FOLDER_BENEATH_ITSELF,
    kArchiveDamaged = KO_ERR_ARCHIVE_DAMAGED,
    kShutDown = KO_ERR_SHUT_DOWN,
    kUndeliverable = KO_ERR_UNDELIVERABLE,
    kBadClient = KO_ERR_BAD_CLIENT,
    kAlreadyCopied = KO_ERR_ALREADY_COPIED,
    kUnsupported = KO_ERR_UNSUPPORTED,
    kMessageMoved = KO_ERR_MESSAGE_MOVED,
    kVersionExcluded = KO_ERR_VERSION_EXCLUDED,
    kVersionTooOld = KO_ERR_VERSION_TOO_OLD,
    kMissingArgument = KO_ERR_MISSING_ARGUMENT,
    kLoop = KO_ERR_LOOP,
    kNoRecipient = KO_ERR_NO_RECIPIENT,
    kNewPasswordShort = KO_ERR_NEW_PASSWORD_SHORT,
    kStopped = KO_ERR_STOPPED,
    kBadAddress = KO_ERR_BAD_ADDRESS,
    kCommentTooLong = KO_ERR_COMMENT_TOO_LONG,
    kNoSpace = KO_ERR_NO_SPACE,
    kEndOfFile = KO_ERR_END_OF_FILE,
};

template <typename T>
using ApiResult = Expected<T, ApiError>;

// Most statuses have no code of their own and become `kFailed`.
ApiError MapStatusToApiError(Status status);

inline ApiError MapStatusToApiError(PlatformStatus status) {
  return MapStatusToApiError(ToStatus(status));
}

template <>
struct ErrorTranslation<Status, ApiError> {
  static ApiError Apply(Status status) { return MapStatusToApiError(status); }
};

template <>
struct ErrorTranslation<PlatformStatus, ApiError> {
  static ApiError Apply(PlatformStatus status) { return MapStatusToApiError(status); }
};

}  // namespace ko
