#include "store/pages/file_growth.h"

#include <algorithm>

#include "store/io/file_lock.h"
#include "store/io/store_file.h"
#include "store/pages/header_page.h"
#include "store/pages/page_cache.h"
#include "store/pages/piece_layout.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

// How far a piece that starts `room` bytes before the end of a page must move on for its slots to
// end exactly there. A body holds a whole number of slots, so they do on every later page too.
constexpr uint32_t SlotAlignment(uint32_t room) { return (room - kPieceHeaderSize) % kSlotSize; }
static_assert(kPageBodySize % kSlotSize == 0);

uint64_t PlacePieceAtEnd(uint64_t place, uint32_t size) {
  // Only the check value may pass the end of a page without further ado.
  const auto fits_in = [size](uint32_t room) { return size <= room + kCheckValueSize; };
  auto room = static_cast<uint32_t>(kPageBodySize - place % kPageBodySize);
  if (!fits_in(room) && room < kPieceHeaderSize) {
    place += room;
    room = kPageBodySize;
  }
  return fits_in(room) ? place : place + SlotAlignment(room);
}

Result<PagePin> AppendPage(StoreFile& file, uint32_t number, PageKind kind) {
  KO_ASSIGN_OR_RETURN(const PagePin header, GetPage(file, kHeaderPageNumber));
  return file.post_office().page_cache().NewPage(file, number, kind, header.owner());
}

// An abandoned or interrupted change may have left bytes beyond the end of record space.
Status ClearInOldPage(StoreFile& file, uint32_t offset, uint32_t size) {
  KO_ASSIGN_OR_RETURN(PagePin page, GetPage(file, PageOfOffset(offset)));
  KO_ASSIGN_OR_RETURN(const MutableByteView body, page.MarkPageDirty());
  const MutableByteView rest = body.subspan(PositionInBody(offset));
  std::fill_n(rest.begin(), std::min<size_t>(rest.size(), size), 0);
  return Status::kOk;
}

}  // namespace

uint64_t PlaceInRecordSpace(SpaceEnds ends, uint32_t size, Placement placement) {
  const uint64_t end = ends.record_space;
  const uint64_t next_page = uint64_t{ends.page_count()} * kPageBodySize;
  const uint32_t used = PositionInBody(ends.record_space);
  const bool fits_in_last_page = used != 0 && size <= kPageBodySize - used;
  const bool nodes_follow = ends.page_space > ends.record_space;

  switch (placement) {
    case Placement::kRecordPiece:
      if (!nodes_follow) return PlacePieceAtEnd(end, size);
      return fits_in_last_page ? end : next_page + SlotAlignment(kPageBodySize);
    case Placement::kUnbroken:
      return fits_in_last_page && !nodes_follow ? end : next_page;
    case Placement::kBlock:
      break;
  }
  return fits_in_last_page || !nodes_follow ? end : next_page;
}

// In both, the header changes last: after a failure it does not speak of pages that were not made.

Result<uint32_t> ExtendStoreFile(StoreFile& file, uint32_t size, Placement placement) {
  KO_RETURN_IF_ERROR(CheckChangeAllowed(file));
  const SpaceEnds ends = file.pages().ends;
  const uint64_t place = PlaceInRecordSpace(ends, size, placement);
  if (!FitsWithin(place, size, kLogicalSpaceSize)) return Status::kBeyondEnd;

  const auto offset = static_cast<uint32_t>(place);
  if (PageOfOffset(offset) < ends.page_count()) {
    KO_RETURN_IF_ERROR(ClearInOldPage(file, offset, size));
  }
  for (uint32_t number = ends.page_count(); number < PagesFor(offset + size); ++number) {
    KO_RETURN_IF_ERROR(AppendPage(file, number, PageKind::kRecords));
  }
  KO_RETURN_IF_ERROR(SetHeaderField(file, FieldTag::kRecordSpaceEnd, offset + size));
  return offset;
}

Result<PagePin> AllocatePage(StoreFile& file, PageKind kind) {
  KO_RETURN_IF_ERROR(CheckChangeAllowed(file));
  const uint32_t number = file.pages().ends.page_count();
  if (number > kLastPageNumber) return Status::kBeyondEnd;

  KO_ASSIGN_OR_RETURN(PagePin page, AppendPage(file, number, kind));
  KO_RETURN_IF_ERROR(SetHeaderField(file, FieldTag::kPageSpaceEnd, (number + 1) * kPageBodySize));
  return page;
}

}  // namespace ko
