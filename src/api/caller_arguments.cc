#include "api/caller_arguments.h"

#include "ko/seek_origin.h"

namespace ko {
namespace {

template <typename Unit>
size_t LengthBeforeZero(const Unit* units, size_t limit) {
  size_t length = 0;
  while (units != nullptr && length < limit && units[length] != 0) ++length;
  return length;
}

}  // namespace

std::string_view OptionalText(const char* text) { return text != nullptr ? text : ""; }

ApiResult<std::string_view> RequiredText(const char* text) {
  if (text == nullptr) return ApiError::kFailed;
  return text;
}

std::string_view TextWithin(const char* text, size_t limit) {
  return {text, LengthBeforeZero(text, limit)};
}

std::span<const uint32_t> TerminatedWords(const uint32_t* words) {
  return {words, LengthBeforeZero(words, SIZE_MAX)};
}

ApiResult<ByteView> CallerBytes(const void* data, uint32_t length) {
  if (data == nullptr && length != 0) return ApiError::kFailed;
  return ByteView(static_cast<const uint8_t*>(data), length);
}

ApiError CopyWholeText(std::string_view text, char* buffer, size_t size) {
  if (buffer == nullptr || text.size() >= size) return ApiError::kFailed;
  buffer[text.copy(buffer, text.size())] = '\0';
  return ApiError::kOk;
}

ApiResult<SeekOrigin> CallerSeekOrigin(uint32_t origin) {
  if (origin > KO_SEEK_END) return ApiError::kFailed;
  return static_cast<SeekOrigin>(origin);
}

}  // namespace ko
