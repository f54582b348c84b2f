// Where the messages of an archive file lie. They follow one another from its first byte, and the
// first thing that is no whole message ends the archive.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "core/api_error.h"

namespace ko {

class ArchiveFile;
class Session;

// A message's offset plus one, so that 0 can stand for none.
using ArchivePosition = uint32_t;

class ArchiveContents {
 public:
  // Creates a file that is missing. Answers -1 when it cannot be opened, and -4 when it is neither
  // empty nor begins with a message.
  static ApiResult<ArchiveContents> Open(Session& session, std::string_view path);

  static constexpr ArchivePosition PositionAt(uint32_t offset) { return offset + 1; }
  static constexpr uint32_t OffsetOf(ArchivePosition position) { return position - 1; }

  // Open for reading. The headers of the messages share it, and may outlive this object.
  const std::shared_ptr<ArchiveFile>& file() const { return file_; }

  // Takes in the messages that have been appended. All else answers from what is known.
  ApiError CatchUp();

  uint32_t count() const { return static_cast<uint32_t>(positions_.size()); }
  // The offset behind the last message.
  uint32_t end() const { return end_; }
  bool Contains(ArchivePosition position) const;

  // These answer 0 when there is no such message.
  ArchivePosition FirstPosition() const { return NextPosition(0); }
  ArchivePosition LastPosition() const { return positions_.empty() ? 0 : positions_.back(); }
  ArchivePosition NextPosition(ArchivePosition position) const;
  ArchivePosition PreviousPosition(ArchivePosition position) const;

 private:
  explicit ArchiveContents(std::shared_ptr<ArchiveFile> file) : file_(std::move(file)) {}

  std::shared_ptr<ArchiveFile> file_;
  std::vector<ArchivePosition> positions_;
  uint32_t end_ = 0;
};

}  // namespace ko
