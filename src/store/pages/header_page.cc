#include "store/pages/header_page.h"

#include <span>
#include <utility>

#include "store/io/file_lock.h"
#include "store/io/io_handle.h"
#include "store/io/store_file.h"
#include "store/pages/check_value.h"
#include "store/pages/file_pages.h"
#include "store/pages/page_cache.h"
#include "store/pages/piece_layout.h"
#include "store/post_office_handle.h"
#include "store/record_ids.h"

namespace ko {
namespace {

struct InitialField {
  FieldTag tag;
  uint32_t value;
};

constexpr uint32_t kHeaderRecordSlots = 10;
constexpr uint32_t kIndexListSlots = 66;
constexpr RecordId kLastFixedRecordId = 1000;

constexpr InitialField kInitialHeaderFields[kHeaderRecordSlots] = {
    {FieldTag::kLastRecordId, kLastFixedRecordId},
    {FieldTag::kRecordSpaceEnd, PieceSize(kHeaderRecordSlots) + PieceSize(kIndexListSlots)},
    {FieldTag::kPageSpaceEnd, 0},
    {FieldTag::kIndexListOffset, PieceSize(kHeaderRecordSlots)},
    {FieldTag::kFileCreationDate, 0},
    {FieldTag::kFileCreationTime, 0},
    {FieldTag::kReclaimDate, 0},
    {FieldTag::kReclaimTime, 0},
    {FieldTag::kDeletedBytes, 0},
    {FieldTag::kSchemaCounter, 0},
};

constexpr InitialField kInitialIndexList[kIndexListSlots] = {
    {FieldTag::kListedIndex, kRecordIdIndex},
    {FieldTag::kIndexRoot, 0},
    {FieldTag::kIndexKeyCount, 0},
    {FieldTag::kListedIndex, kDefinitionsIndex},
    {FieldTag::kIndexRoot, 0},
    {FieldTag::kIndexKeyCount, 0},
};

Bytes InitialPiece(RecordType type, RecordId id, std::span<const InitialField> fields) {
  const auto length = kPieceHeaderSize - kPieceTypeOffset + fields.size() * kSlotSize;
  Bytes piece;
  ByteWriter writer(piece);
  writer.U16(kPieceMagic).U16(static_cast<uint16_t>(length));
  writer.U16(static_cast<uint16_t>(type)).U32(id).U32(0);
  for (const InitialField& field : fields) {
    writer.U16(static_cast<uint16_t>(field.tag)).U32(field.value);
  }
  writer.U16(CheckValueOf(piece));
  return piece;
}

// The header record without its check value, which is known to lie in the page too.
Result<ByteView> HeaderRecordIn(ByteView body) {
  const uint32_t size = kPieceTypeOffset + LoadU16(body, kPieceLengthOffset);
  if (LoadU16(body) != kPieceMagic || size < kPieceHeaderSize ||
      size + kCheckValueSize > body.size()) {
    return Status::kDamaged;
  }
  return body.first(size);
}

Result<uint32_t> HeaderFieldIn(ByteView body, FieldTag tag) {
  KO_ASSIGN_OR_RETURN(const uint32_t offset, FindHeaderField(body, tag));
  return LoadU32(body, offset);
}

}  // namespace

Status CreateHeaderPage(IoHandle& file, const CipherState& cipher) {
  Bytes page(kPageBodyOffset);
  StoreU16(page, kPageKindOffset, static_cast<uint16_t>(PageKind::kRecords));
  ByteWriter(page)
      .Append(InitialPiece(RecordType::kHeader, kHeaderRecord, kInitialHeaderFields))
      .Append(InitialPiece(RecordType::kIndexList, kIndexListRecord, kInitialIndexList));
  page.resize(kPageSize);
  SealPage(cipher, kFirstPageOffset, page);
  return IoWrite(file, page, kFirstPageOffset);
}

Status LoadHeader(StoreFile& file, KeyTrust trust, const std::optional<PageImage>& stored) {
  FilePages& pages = file.pages();
  PageCache& cache = file.post_office().page_cache();
  pages.header.UnpinPage();
  cache.DropPage(file, kHeaderPageNumber);
  if (stored) cache.OfferStoredPage(file, kHeaderPageNumber, *stored);
  KO_ASSIGN_OR_RETURN(PagePin header, cache.GetPage(file, kHeaderPageNumber, trust));

  const ByteView body = header.body();
  SpaceEnds ends;
  KO_ASSIGN_OR_RETURN(const ByteView record, HeaderRecordIn(body));
  KO_ASSIGN_OR_RETURN(ends.record_space, HeaderFieldIn(body, FieldTag::kRecordSpaceEnd));
  KO_ASSIGN_OR_RETURN(ends.page_space, HeaderFieldIn(body, FieldTag::kPageSpaceEnd));
  KO_ASSIGN_OR_RETURN(pages.schema_counter, HeaderFieldIn(body, FieldTag::kSchemaCounter));
  // With such ends the next allocation would land on the header record or across a node.
  if (ends.record_space < record.size() || PositionInBody(ends.page_space) != 0) {
    return Status::kDamaged;
  }

  pages.header_flags = LoadU32(record, kPieceFlagsOffset);
  pages.ends = ends;
  pages.committed_ends = ends;
  pages.ends_generation = file.generation();
  pages.header = std::move(header);
  return Status::kOk;
}

Result<uint32_t> GetHeaderField(StoreFile& file, FieldTag tag) {
  KO_ASSIGN_OR_RETURN(const PagePin header, GetPage(file, kHeaderPageNumber));
  return HeaderFieldIn(header.body(), tag);
}

Status SetHeaderField(StoreFile& file, FieldTag tag, uint32_t value) {
  KO_RETURN_IF_ERROR(CheckChangeAllowed(file));
  KO_ASSIGN_OR_RETURN(PagePin header, GetPage(file, kHeaderPageNumber));
  KO_ASSIGN_OR_RETURN(const ByteView record, HeaderRecordIn(header.body()));
  KO_ASSIGN_OR_RETURN(const uint32_t offset, FindHeaderField(header.body(), tag));
  KO_ASSIGN_OR_RETURN(const MutableByteView body, header.MarkPageDirty());
  StoreU32(body, offset, value);
  StoreU16(body, record.size(), CheckValueOf(record));

  if (tag == FieldTag::kRecordSpaceEnd) file.pages().ends.record_space = value;
  if (tag == FieldTag::kPageSpaceEnd) file.pages().ends.page_space = value;
  return Status::kOk;
}

Result<uint32_t> GetHeaderFlags(StoreFile& file) {
  KO_ASSIGN_OR_RETURN(const PagePin header, GetPage(file, kHeaderPageNumber));
  return LoadU32(header.body(), kPieceFlagsOffset);
}

Result<uint32_t> FindHeaderField(ByteView body, FieldTag tag) {
  KO_ASSIGN_OR_RETURN(const ByteView record, HeaderRecordIn(body));
  KO_ASSIGN_OR_RETURN(const TaggedEntry entry,
                      FindEntryByTag(record.subspan(kPieceHeaderSize), tag));
  return kPieceHeaderSize + entry.index * kSlotSize + kSlotValueOffset;
}

Result<TaggedEntry> FindEntryByTag(ByteView slots, FieldTag tag, uint32_t first_index) {
  for (uint32_t index = first_index; slots.size() >= kSlotSize; ++index) {
    if (LoadU16(slots) == static_cast<uint16_t>(tag)) {
      return TaggedEntry{index, LoadU32(slots, kSlotValueOffset)};
    }
    slots = slots.subspan(kSlotSize);
  }
  return Status::kFieldAbsent;
}

}  // namespace ko
