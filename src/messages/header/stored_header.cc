/*
 * Reads a header record run by run through a RunReader, and writes it back in the same runs. The
 * fixed part comes first, because its lengths say where the other two runs lie; their fields then
 * gather in one RecordBuffer. For writing, LayOutRecord has to run after the last change of a
 * field, since both Store functions cut the serialized record by the lengths that it sets.
 */
#include "messages/header/stored_header.h"

#include <algorithm>
#include <utility>

#include "core/streams/stream_base.h"

namespace ko {
namespace {

// An empty run is not read at all. Otherwise its fields go behind those already in the record, so
// the runs must come in stored order.
ApiError ReadFieldRun(const RunReader& read, uint32_t offset, size_t size, RecordBuffer& record) {
  if (size == 0) return ApiError::kOk;
  KO_ASSIGN_OR_RETURN(const Bytes bytes, read(offset, size));
  return record.ParseFields(bytes);
}

// The count is a lower bound: with a count of 2, three entries pass and one fails. It is checked
// before the recipient block is read, so the entries must lie in the header part.
bool HasCountedItemEntries(const RecordBuffer& record) {
  return std::ranges::count_if(record.fields(), [](const TaggedField& field) {
           return IsItemEntry(field.type);
         }) >= record.fixed().item_entry_count;
}

ApiError StoreRun(ByteView record, size_t offset, size_t size, StreamBase& stream) {
  if (!FitsWithin(offset, size, record.size())) return ApiError::kBadHeader;
  return stream.WriteTransformed(record.subspan(offset, size)).error;
}

}  // namespace

ApiResult<HeaderFixedPart> ReadFixedPart(const RunReader& read) {
  KO_ASSIGN_OR_RETURN(const Bytes bytes, read(0, kFixedPartSize));
  const HeaderFixedPart fixed = HeaderFixedPart::Parse(bytes);
  if (!fixed.IsValid()) return ApiError::kBadHeader;
  return fixed;
}

ApiResult<RecordBuffer> ReadHeaderPart(const RunReader& read, const HeaderFixedPart& fixed) {
  RecordBuffer record(fixed);
  KO_RETURN_IF_ERROR(
      ReadFieldRun(read, kFixedPartSize, fixed.header_part_length - kFixedPartSize, record));
  if (!HasCountedItemEntries(record)) return ApiError::kBadHeader;
  return record;
}

ApiError ReadRecipientBlock(const RunReader& read, RecordBuffer& record) {
  const HeaderFixedPart& fixed = record.fixed();
  return ReadFieldRun(read, fixed.RecipientBlockStart(), fixed.RecipientBlockLength(), record);
}

ApiResult<RecordBuffer> ReadRecord(const RunReader& read) {
  KO_ASSIGN_OR_RETURN(const HeaderFixedPart fixed, ReadFixedPart(read));
  KO_ASSIGN_OR_RETURN(RecordBuffer record, ReadHeaderPart(read, fixed));
  KO_RETURN_IF_ERROR(ReadRecipientBlock(read, record));
  return record;
}

ApiResult<RecordBuffer> ParseRecord(ByteView bytes) {
  // The offset can be ignored because the runs are asked for in ascending order and lie here
  // without items between them. Bytes left over at the end make the record bad.
  ByteReader reader(bytes);
  KO_ASSIGN_OR_RETURN(RecordBuffer record,
                      ReadRecord([&reader](uint32_t /*offset*/, size_t size) -> ApiResult<Bytes> {
                        const ByteView run = reader.Take(size);
                        if (!reader.ok()) return ApiError::kBadHeader;
                        return ToBytes(run);
                      }));
  if (!reader.AtEnd()) return ApiError::kBadHeader;
  return record;
}

ApiError LayOutRecord(RecordBuffer& record, uint64_t data_size) {
  const FieldId sender = record.FindFieldId(FieldType::kSender);
  if (sender == kNoField) return ApiError::kBadHeader;
  // Checked before the first assignment, so that a failure leaves the fixed part alone and the
  // casts to 32 bits lose nothing.
  if (!FitsWithin(record.Length(), data_size, UINT32_MAX)) return ApiError::kShortWrite;
  HeaderFixedPart& fixed = record.fixed();
  // With the sender at offset 300, a record of 420 bytes and 1000 bytes of data, the three values
  // are 300, 1300 and 1420.
  fixed.header_part_length = static_cast<uint16_t>(record.OffsetOf(sender));
  fixed.recipient_block_offset = static_cast<uint32_t>(fixed.header_part_length + data_size);
  fixed.total_length = static_cast<uint32_t>(record.Length() + data_size);
  return ApiError::kOk;
}

ApiError CheckStorable(const RecordBuffer& record) {
  return ParseRecord(record.Serialize()).status();
}

ApiError StoreHeaderPart(const RecordBuffer& record, StreamBase& stream) {
  const Bytes bytes = record.Serialize();
  // Two writes, because a reader must undo the interleave of the fixed part before it knows how
  // long the rest is.
  KO_RETURN_IF_ERROR(StoreRun(bytes, 0, kFixedPartSize, stream));
  return StoreRun(bytes, kFixedPartSize, record.fixed().header_part_length - kFixedPartSize,
                  stream);
}

ApiError StoreRecipientBlock(const RecordBuffer& record, StreamBase& stream) {
  const HeaderFixedPart& fixed = record.fixed();
  // The block is cut out at the header part's length and not at its offset in the text, as the
  // serialized record has no items in between.
  return StoreRun(record.Serialize(), fixed.header_part_length, fixed.RecipientBlockLength(),
                  stream);
}

}  // namespace ko
