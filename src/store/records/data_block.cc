/*
 * Writes and locates the blocks that hold field data outside records. A block is a 16-bit magic, a
 * length of 16 or 32 bits, the data padded to an even size, and a check value. Writing builds the
 * whole block in memory, then puts it into newly added space; locating reads only the header and
 * answers the range of the data.
 */
#include "store/records/data_block.h"

#include <array>

#include "store/pages/check_value.h"
#include "store/pages/file_growth.h"
#include "store/pages/logical_space.h"

namespace ko {
namespace {

constexpr uint32_t kBlobLengthOffset = 2;
constexpr uint32_t kShortBlobHeaderSize = 4;
constexpr uint32_t kLongBlobHeaderSize = 6;

// The length leaves out the padding: 5 bytes in the short form store the length 5 but take 6,
// after a header of 4. The check value covers all that precedes it, so it must come last.
Bytes SealedBlob(BlobForm form, ByteView data) {
  Bytes blob;
  blob.reserve(kLongBlobHeaderSize + data.size() + 1 + kCheckValueSize);
  ByteWriter writer(blob);
  writer.U16(static_cast<uint16_t>(form));
  if (form == BlobForm::kLong) {
    writer.U32(static_cast<uint32_t>(data.size()));
  } else {
    writer.U16(static_cast<uint16_t>(data.size()));
  }
  writer.Padded(data, data.size() + data.size() % 2);
  writer.U16(CheckValueOf(blob));
  return blob;
}

Result<DataRange> ReadBlobHeader(StoreFile& file, uint32_t offset) {
  std::array<uint8_t, kLongBlobHeaderSize> header{};  // even the smallest block is longer
  KO_RETURN_IF_ERROR(CheckRecordRange(file, offset, header.size()));
  KO_RETURN_IF_ERROR(ReadFileBytes(file, offset, header));
  const DataRange data =
      static_cast<BlobForm>(LoadU16(header)) == BlobForm::kLong
          ? DataRange{offset + kLongBlobHeaderSize, LoadU32(header, kBlobLengthOffset)}
          : DataRange{offset + kShortBlobHeaderSize, LoadU16(header, kBlobLengthOffset)};
  KO_RETURN_IF_ERROR(CheckRecordRange(file, data.offset, data.length));
  // The end of record space is only a number from the file too. Before anyone allocates much on its
  // word, see that the block's last page exists.
  if (data.length > UINT16_MAX) {
    KO_RETURN_IF_ERROR(MapFileBytes(file, data.offset + data.length - 1));
  }
  return data;
}

}  // namespace

Result<uint32_t> AllocateBlob(StoreFile& file, BlobForm form, ByteView data) {
  // No data takes no space in the file.
  if (data.empty()) return 0U;
  if (form == BlobForm::kShort && data.size() > UINT16_MAX) return Status::kWrongFieldKind;
  if (data.size() > kLogicalSpaceSize) return Status::kBeyondEnd;

  const Bytes blob = SealedBlob(form, data);
  KO_ASSIGN_OR_RETURN(const uint32_t offset,
                      ExtendStoreFile(file, static_cast<uint32_t>(blob.size()), Placement::kBlock));
  KO_RETURN_IF_ERROR(WriteFileBytes(file, offset, blob));
  return offset;
}

Result<DataRange> LocateBlobData(StoreFile& file, uint32_t offset) {
  Result<DataRange> data = ReadBlobHeader(file, offset);
  // Either range check can end here, for the header or for the data; other failures keep their
  // status.
  if (data.status() == Status::kBeyondEnd) return Status::kShortRecordRead;
  return data;
}

}  // namespace ko
