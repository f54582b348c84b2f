// The forms in which names and passwords are compared and stored: in the store's code page, without
// case, and scrambled with the built-in key. Scrambling hides a text from a glance and no more.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "store/status.h"

namespace ko {

class PostOfficeHandle;

inline constexpr size_t kPasswordBlockSize = 64;
using PasswordBlock = std::array<uint8_t, kPasswordBlockSize>;

// A typed text is in the session's code page. One that came out of a password block is in the
// store's already, and must not be converted again.
enum class TextForm : uint8_t { kTyped, kStored };

// Each takes the text up to its first NUL, and answers 33459 when more than 63 bytes come of it.

Result<std::string> NormalizeKeyText(const PostOfficeHandle& post_office, std::string_view text,
                                     TextForm form = TextForm::kTyped);

// The normalised text, scrambled, without a terminator. It may hold zero bytes.
Result<Bytes> ScrambleName(const PostOfficeHandle& post_office, std::string_view text,
                           TextForm form = TextForm::kTyped);

// The normalised text, its NUL and random padding, scrambled as a whole.
Result<PasswordBlock> ScramblePassword(const PostOfficeHandle& post_office, std::string_view text,
                                       TextForm form = TextForm::kTyped);

}  // namespace ko
