// What the calls of the platform layer answer.
#pragma once

#include <cstdint>

#include "platform/result.h"

namespace ko {

enum class [[nodiscard]] PlatformStatus : uint32_t{
    kOk = 0,

    // Files.
    kSharingViolation = 769,  // another open forbids this open or removal
    kRangeLocked = 770, kNameExists = 771,
    kFileNotFound = 772,  // the file, or a directory of its path
    kFileFailure = 773,   // anything else, denied access included
    kNoSpace = 779,       // a write tells of a full disk by a short count instead

    // Text.
    kNoTextLibrary = 3073,
    kBadText = 3074,  // too little room, or damaged data
    kUnknownCodePage = 3075,

    // Time.
    kBadTime = 1025,  // an impossible date, or a local time that is not known
};

template <typename T>
using PlatformResult = Expected<T, PlatformStatus>;

}  // namespace ko
