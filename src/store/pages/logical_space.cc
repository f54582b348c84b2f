#include "store/pages/logical_space.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "store/io/file_lock.h"
#include "store/io/store_file.h"
#include "store/pages/check_value.h"
#include "store/pages/file_pages.h"
#include "store/pages/header_page.h"
#include "store/pages/page_cache.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

uint32_t KnownEndOf(StoreFile& file, Space space) {
  const SpaceEnds& ends = file.pages().ends;
  return std::min(space == Space::kRecords ? ends.record_space : ends.page_space,
                  kLogicalSpaceSize);
}

Status CheckSpaceReaches(StoreFile& file, Space space, uint64_t end) {
  if (end <= KnownEndOf(file, space)) return Status::kOk;
  if (file.is_locked()) return Status::kBeyondEnd;

  DropFilePages(file);
  file.post_office().set_header_reloaded(true);
  KO_RETURN_IF_ERROR(LoadHeader(file));
  return end <= KnownEndOf(file, space) ? Status::kOk : Status::kBeyondEnd;
}

Result<PagePin> GetRecordPage(StoreFile& file, uint32_t offset) {
  KO_ASSIGN_OR_RETURN(PagePin page, GetPageForOffset(file, offset, Space::kRecords));
  const auto record_bit = static_cast<uint16_t>(PageKind::kRecords);
  if ((static_cast<uint16_t>(page.kind()) & record_bit) == 0) return Status::kWrongPageKind;
  return page;
}

// Calls `visit` with each part of the range that lies in one page.
template <typename Visit>
Status VisitFileBytes(StoreFile& file, uint32_t offset, size_t length, Visit visit) {
  while (length > 0) {
    KO_ASSIGN_OR_RETURN(const MappedBytes mapped, MapFileBytes(file, offset));
    const ByteView part = mapped.bytes.first(std::min(length, mapped.bytes.size()));
    visit(part);
    offset += static_cast<uint32_t>(part.size());
    length -= part.size();
  }
  return Status::kOk;
}

}  // namespace

Result<PagePin> GetPageForOffset(StoreFile& file, uint32_t offset, Space space,
                                 uint64_t read_since) {
  KO_RETURN_IF_ERROR(CheckSpaceReaches(file, space, uint64_t{offset} + 1));
  return file.post_office().page_cache().GetPageReadSince(file, PageOfOffset(offset), read_since);
}

Status CheckRecordRange(StoreFile& file, uint32_t offset, uint64_t length) {
  return CheckSpaceReaches(file, Space::kRecords, offset + length);
}

Result<MappedBytes> MapFileBytes(StoreFile& file, uint32_t offset) {
  KO_ASSIGN_OR_RETURN(PagePin page, GetRecordPage(file, offset));
  const ByteView bytes = page.body().subspan(PositionInBody(offset));
  return MappedBytes{std::move(page), bytes};
}

Status ReadFileBytes(StoreFile& file, uint32_t offset, MutableByteView bytes) {
  return VisitFileBytes(file, offset, bytes.size(),
                        [&](ByteView part) { bytes = bytes.subspan(CopyBytes(part, bytes)); });
}

Status RecordSpaceReader::MoveWindowAndRead(uint32_t offset, MutableByteView bytes) {
  page_.UnpinPage();
  KO_ASSIGN_OR_RETURN(PagePin page, GetRecordPage(file_, offset));
  const ByteView rest = page.body().subspan(PositionInBody(offset));
  if (rest.size() < bytes.size()) {
    page.UnpinPage();
    return ReadFileBytes(file_, offset, bytes);
  }
  CopyBytes(rest, bytes);
  // The window is the whole page, so that a read of an earlier place in it needs no look-up either.
  const uint32_t page_start = offset - PositionInBody(offset);
  const ByteView body = page.body();
  page_ = std::move(page);
  window_ =
      body.first(std::min<size_t>(body.size(), KnownEndOf(file_, Space::kRecords) - page_start));
  window_offset_ = page_start;
  return Status::kOk;
}

Status WriteFileBytes(StoreFile& file, uint32_t offset, ByteView bytes) {
  KO_RETURN_IF_ERROR(CheckChangeAllowed(file));
  while (!bytes.empty()) {
    KO_ASSIGN_OR_RETURN(PagePin page, GetRecordPage(file, offset));
    KO_ASSIGN_OR_RETURN(const MutableByteView body, page.MarkPageDirty());
    const size_t count = CopyBytes(bytes, body.subspan(PositionInBody(offset)));
    offset += static_cast<uint32_t>(count);
    bytes = bytes.subspan(count);
  }
  return Status::kOk;
}

Status UpdateHeaderChecksum(StoreFile& file, uint32_t offset, uint32_t length) {
  CheckValue check;
  KO_RETURN_IF_ERROR(VisitFileBytes(file, offset, length, [&](ByteView part) { check.Add(part); }));

  std::array<uint8_t, kCheckValueSize> stored{};
  KO_RETURN_IF_ERROR(ReadFileBytes(file, offset + length, stored));
  if (LoadU16(stored) == check.value()) return Status::kOk;
  StoreU16(stored, 0, check.value());
  return WriteFileBytes(file, offset + length, stored);
}

}  // namespace ko
