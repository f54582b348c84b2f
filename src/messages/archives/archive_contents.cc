/*
 * Builds the list of message positions by walking an archive from message to message, each
 * expected at the end of the one before. Open does the first walk, and CatchUp resumes it at the
 * known end. The positions therefore rise, which the binary searches of the other methods depend
 * on.
 */
#include "messages/archives/archive_contents.h"

#include <algorithm>
#include <iterator>

#include "messages/archives/archive_file.h"
#include "messages/header/message_source.h"

namespace ko {
namespace {

// The length of the message at that offset, or 0 when no whole one lies there.
ApiResult<uint32_t> MeasureArchivedMessage(const std::shared_ptr<ArchiveFile>& file,
                                           uint32_t offset, uint32_t file_size) {
  if (!FitsWithin(offset, kFixedPartSize, file_size)) return 0U;
  const auto fixed = ReadFixedPart(MessageSource(file, offset).Reader());
  // A malformed header just marks the end of the archive, whereas a failure to read is passed on.
  if (fixed.status() == ApiError::kBadHeader) return 0U;
  KO_RETURN_IF_ERROR(fixed);
  const bool is_whole = fixed->header_part_length <= fixed->recipient_block_offset &&
                        fixed->recipient_block_offset <= fixed->total_length &&
                        FitsWithin(offset, fixed->total_length, file_size);
  return is_whole ? fixed->total_length : 0;
}

}  // namespace

ApiResult<ArchiveContents> ArchiveContents::Open(Session& session, std::string_view path) {
  ArchiveContents contents(std::make_shared<ArchiveFile>(session, path));
  KO_RETURN_IF_ERROR(contents.file_->OpenForReading());
  KO_ASSIGN_OR_RETURN(const uint32_t size, contents.file_->Size());
  KO_RETURN_IF_ERROR(contents.CatchUp());
  if (size != 0 && (size <= kFixedPartSize || contents.count() == 0)) return ApiError::kBadFile;
  return contents;
}

ApiError ArchiveContents::CatchUp() {
  KO_ASSIGN_OR_RETURN(const uint32_t size, file_->Size());
  // The last message may have been seen in the moment before its append failed and was taken back.
  if (!positions_.empty()) {
    const uint32_t offset = OffsetOf(positions_.back());
    KO_ASSIGN_OR_RETURN(const uint32_t length, MeasureArchivedMessage(file_, offset, size));
    // With a last message at offset 100 and 50 long, the end is 150. If it is gone, its position
    // 101 is dropped and the end falls back to 100, where the loop below looks for a new one.
    if (length == 0) positions_.pop_back();
    end_ = offset + length;
  }
  for (;;) {
    // The size is that from the start of the call, so what is appended meanwhile waits for the
    // next one.
    KO_ASSIGN_OR_RETURN(const uint32_t length, MeasureArchivedMessage(file_, end_, size));
    if (length == 0) return ApiError::kOk;
    positions_.push_back(PositionAt(end_));
    end_ += length;
  }
}

bool ArchiveContents::Contains(ArchivePosition position) const {
  return std::ranges::binary_search(positions_, position);
}

// The position need not be a known one: with 1, 51 and 101, both 51 and 60 lead to 101, and 101
// leads to 0.
ArchivePosition ArchiveContents::NextPosition(ArchivePosition position) const {
  const auto next = std::ranges::upper_bound(positions_, position);
  return next == positions_.end() ? 0 : *next;
}

ArchivePosition ArchiveContents::PreviousPosition(ArchivePosition position) const {
  const auto here = std::ranges::lower_bound(positions_, position);
  return here == positions_.begin() ? 0 : *std::prev(here);
}

}  // namespace ko
