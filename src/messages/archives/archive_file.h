// The stream over an archive file.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/streams/file_stream.h"

namespace ko {

class ArchiveFile final : public FileStream {
 public:
  // The byte at this offset is the one that appenders lock, so no reader may come to touch it.
  static constexpr uint32_t kMaxSize = 0xFFFFFFFE;

  ArchiveFile(Session& session, std::string_view path) : FileStream(session, path) {}

  StreamKind Kind() const override { return StreamKind::kArchiveFile; }

  // Creates an empty file when there is none. Any failure answers -1.
  ApiError OpenForReading();
  // Keeps all other appenders out until the stream is closed; readers are not hindered. Answers -13
  // for a file that cannot be written, and -20 when another appender does not finish soon.
  ApiError OpenForAppending();
};

}  // namespace ko
