#include "store/records/field_data.h"

#include <algorithm>

#include "platform/compressed_unicode.h"
#include "platform/intl.h"
#include "store/io/store_file.h"
#include "store/pages/logical_space.h"
#include "store/post_office_handle.h"
#include "store/records/data_block.h"
#include "store/records/record_piece.h"

namespace ko {
namespace {

bool IsCompressed(AttributeDefinition definition) {
  return definition.is_block() && definition.kind == AttributeKind::kUnicode;
}

// For a field that is not inline.
Result<DataRange> LocateFieldData(StoreFile& file, uint32_t value, AttributeDefinition definition) {
  if (value == 0) return DataRange{};
  if (definition.is_block()) return LocateBlobData(file, value);
  KO_ASSIGN_OR_RETURN(const RecordPiece piece, ReadPiece(file, value));
  return DataRange{piece.SlotOffset(0), piece.slots * kSlotSize};
}

Result<Bytes> Decompressed(ByteView compressed) {
  KO_ASSIGN_OR_RETURN(const uint32_t claimed_size, qvIntlGetCompUnicodeNoOfBytes(compressed));
  // Compression at best halves a text, so a claim of more is damage, and gets no buffer.
  Bytes text(std::min<size_t>(claimed_size, 2 * compressed.size()));
  KO_RETURN_IF_ERROR(qvIntlDecompressUnicode(compressed, text));
  return text;
}

}  // namespace

bool IsTextConverted(const PostOfficeHandle& post_office) {
  const TextSettings& text = post_office.text_settings();
  return text.session_code_page != 0 && text.session_code_page != text.store_code_page;
}

Result<Bytes> ToStoreCodePage(const PostOfficeHandle& post_office, ByteView text) {
  if (!IsTextConverted(post_office)) return ToBytes(text);
  const TextSettings& settings = post_office.text_settings();
  KO_ASSIGN_OR_RETURN(Bytes stored,
                      post_office.intl().qvIntlTranslateStr(settings.session_code_page, text,
                                                            settings.store_code_page));
  return stored;
}

Result<Bytes> ReadFieldData(StoreFile& file, uint32_t value, AttributeDefinition definition) {
  Bytes data;
  if (definition.is_inline()) {
    ByteWriter(data).U32(value);
    return data;
  }
  KO_ASSIGN_OR_RETURN(const DataRange range, LocateFieldData(file, value, definition));
  if (range.length == 0) return data;
  data.resize(range.length);
  KO_RETURN_IF_ERROR(ReadFileBytes(file, range.offset, data));
  if (IsCompressed(definition)) return Decompressed(data);
  return data;
}

Result<uint32_t> GetFieldDataSize(StoreFile& file, uint32_t value, AttributeDefinition definition) {
  if (definition.is_inline() || IsCompressed(definition)) {
    KO_ASSIGN_OR_RETURN(const Bytes data, ReadFieldData(file, value, definition));
    return static_cast<uint32_t>(data.size());
  }
  KO_ASSIGN_OR_RETURN(const DataRange range, LocateFieldData(file, value, definition));
  return range.length;
}

Result<Bytes> ReadConvertedText(StoreFile& file, uint32_t value, AttributeDefinition definition,
                                uint16_t code_page) {
  if (!definition.is_block()) return Status::kWrongFieldKind;
  const PostOfficeHandle& post_office = file.post_office();
  KO_ASSIGN_OR_RETURN(const Bytes stored, ReadFieldData(file, value, definition));
  KO_ASSIGN_OR_RETURN(
      Bytes text, post_office.intl().qvIntlTranslateStr(post_office.text_settings().store_code_page,
                                                        stored, code_page));
  return text;
}

Result<uint32_t> StoreFieldData(StoreFile& file, const FieldData& data,
                                AttributeDefinition definition) {
  if (definition.is_inline() && data.is_number()) return data.number();
  if (!definition.is_block() || data.is_number()) return Status::kWrongFieldKind;
  if (data.bytes().empty()) return 0U;

  const BlobForm form = (definition.flags & AttributeDefinition::kLongBlockFlag) != 0
                            ? BlobForm::kLong
                            : BlobForm::kShort;
  if (IsCompressed(definition)) {
    return AllocateBlob(file, form, qvIntlCompressUnicode(data.bytes()));
  }
  if (definition.is_code_page_text()) {
    KO_ASSIGN_OR_RETURN(const Bytes text, ToStoreCodePage(file.post_office(), data.bytes()));
    return AllocateBlob(file, form, text);
  }
  return AllocateBlob(file, form, data.bytes());
}

}  // namespace ko
