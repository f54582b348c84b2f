// What the store and the post-office services answer. The numbers are fixed: they show in the
// trouble log, and the API's error codes are derived from them.
#pragma once

#include <cstdint>

#include "platform/platform_status.h"
#include "platform/result.h"

namespace ko {

enum class [[nodiscard]] Status : uint32_t{
    kOk = 0,

    // The platform's statuses pass through unchanged.
    kSharingViolation = static_cast<uint32_t>(PlatformStatus::kSharingViolation),
    kRangeLocked = static_cast<uint32_t>(PlatformStatus::kRangeLocked),
    kNameExists = static_cast<uint32_t>(PlatformStatus::kNameExists),
    kFileNotFound = static_cast<uint32_t>(PlatformStatus::kFileNotFound),
    kFileFailure = static_cast<uint32_t>(PlatformStatus::kFileFailure),
    kNoSpace = static_cast<uint32_t>(PlatformStatus::kNoSpace),
    kPlatformEndOfFile = 780,  // has an API code, but our platform layer never answers it

    // Files and locks.
    kNoCopyBuffer = 33290,
    kShortWrite = 33293,
    kShortTransfer = 33294,
    kLockTimeout = 33300,
    kUnlockFailed = 33301,
    kBeyondEnd = 33305,
    kNoMemory = 33310,
    kDamaged =
        33312,  // a page or a write that failed for good, a poisoned handle, a voided bracket
    kLocationUnknown = 33313,
    kSwapFailed = 33314,
    kNotLocked = 33330,
    kFileNotOpen = 33331,
    kNoNextGeneration = 33333,
    kForeignLockStamp = 33347,
    kFileStillLocked = 33371,
    kStaleData = 33374,  // a superseded generation, or a text page that another message owns
    kFileAlreadyOpen = 33400,
    kNoGeneration = 33415,
    kShareTestFailed = 33462,

    // Statistics.
    kStatisticsOff = 33320,
    kBadStatisticTable = 33322,
    kBadStatisticField = 33323,
    kBadStatisticSize = 33325,
    kStatisticsLineMissing = 33326,

    // Pages.
    kNoSwapSlot = 33335,
    kNoCacheEntry = 33336,
    kCacheFull = 33337,
    kCacheTooSmall = 33338,
    kCacheTooLarge = 33339,
    kBadPageNumber = 33348,
    kWrongPageKind = 33373,

    // Opening a mailbox with a password.
    kOpenedWithoutPassword = 33340,
    kPasswordRejected = 33341,
    kOpenedWithLaterPassword = 33342,
    kKeyPageLocked = 33343,

    // Records and fields.
    kUnknownTag = 33352,
    kBadRecordPiece = 33372,
    kWrongFieldKind = 33376,
    kFieldAbsent = 33380,
    kShortRecordRead = 33403,
    kBadArgument = 33404,  // also a poisoned handle
    kEntryBeyondChain = 33405,
    kNoSuchRecord = 33408,
    kRecordUnusable = 33412,
    kTagMismatch = 33441,
    kTooManySlots = 33443,
    kSomeRequestsFailed = 33460,
    kRecordDeleted = 33461,

    // Indexes.
    kBadAlternateField = 33480,
    kKeyNotFound = 33481,  // also the end of an index
    kDuplicateKey = 33482,
    kConversionFailed = 33487,
    kNoSuchDefinition = 33488,
    kBadIndexRequest = 33489,
    kKeyIncomplete = 33490,
    kTreeTooDeep = 33494,
    kTooManyKeyParts = 33495,
    kIndexChanged = 33496,
    kIndexNotListed = 33497,
    kUnsupportedKeyType = 33499,
    kNoSchemaCounter = 33506,
    kSystemIndex = 33507,
    kDefinitionsFrozen = 33508,
    kBadDefinition = 33509,
    kBadMatchMode = 33510,

    // Message bodies and text space.
    kBeyondText = 33361,
    kTextKeptChanging = 33377,
    kNotAHolder = 33472,
    kBadSpaceRequest = 33475,
    kBadFreeRange = 33478,

    // Creating a post office.
    kBadPath = 33401,

    // Logins and passwords.
    kNoBuffer = 33402,
    kNoPasswordRules = 33411,
    kLockedOut = 33450,
    kPasswordExpired = 33451,
    kPasswordTooShort = 33452,
    kPasswordMustChange = 33453,
    kPasswordMissing = 33454,
    kWrongPassword = 33455,
    kNoPasswordSet = 33456,
    kPasswordSet = 33457,
    kLoginRefused = 33458,
    kPasswordTooLong = 33459,

    // Shutdown.
    kShutDown = 33463,
    kAlreadyShutDown = 33464,
    kNotAdministrator = 33466,
    kDelayTooLong = 33467,
    kNotShutDown = 33468,

    // Versions.
    kVersionExcluded = 33430,
    kBadVersion = 33431,
    kVersionTooOld = 33432,
    kBadVersionKind = 33522,
    kBadProgram = 33523,
    kBadPlatform = 33524,
    kBadVersionEntry = 33528,
};

template <typename T>
using Result = Expected<T, Status>;

constexpr Status ToStatus(PlatformStatus status) { return static_cast<Status>(status); }

template <>
struct ErrorTranslation<PlatformStatus, Status> {
  static constexpr Status Apply(PlatformStatus status) { return ToStatus(status); }
};

}  // namespace ko
