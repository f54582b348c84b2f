// The arguments of callers, as the engine takes them. Any of the pointers may be null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/api_error.h"
#include "core/streams/stream_base.h"
#include "platform/bytes.h"

namespace ko {

// Where null means none.
std::string_view OptionalText(const char* text);
// Where it is a failure.
ApiResult<std::string_view> RequiredText(const char* text);
// Reads no more than `limit` characters, of a text that need not end before them.
std::string_view TextWithin(const char* text, size_t limit);

// The words before the 0 that ends them; none for null.
std::span<const uint32_t> TerminatedWords(const uint32_t* words);

// Null will do for a length of 0.
ApiResult<ByteView> CallerBytes(const void* data, uint32_t length);

// `source` and `sink` are anything whose `Read` or `Write` answers a Transfer.
template <typename Source>
Transfer ReadForCaller(Source& source, void* buffer, uint32_t length) {
  if (!CallerBytes(buffer, length).ok()) return {.error = ApiError::kFailed};
  return source.Read({static_cast<uint8_t*>(buffer), length});
}
template <typename Sink>
Transfer WriteForCaller(Sink& sink, const void* data, uint32_t length) {
  const ApiResult<ByteView> bytes = CallerBytes(data, length);
  return bytes.ok() ? sink.Write(*bytes) : Transfer{.error = bytes.status()};
}

// Copies the text with its terminator, or fails and copies nothing.
ApiError CopyWholeText(std::string_view text, char* buffer, size_t size);

// One of the KO_SEEK_ origins.
ApiResult<SeekOrigin> CallerSeekOrigin(uint32_t origin);

}  // namespace ko
