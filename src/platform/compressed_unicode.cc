#include "platform/compressed_unicode.h"

#include <algorithm>

namespace ko {
namespace {

constexpr uint8_t kPlainForm = 0;
constexpr uint8_t kLowBytesForm = 1;

bool HasOnlyLowBytes(ByteView text) {
  if (text.size() % 2 != 0) return false;
  for (size_t i = 1; i < text.size(); i += 2) {
    if (text[i] != 0) return false;
  }
  return true;
}

}  // namespace

Bytes qvIntlCompressUnicode(ByteView text) {
  Bytes compressed;
  ByteWriter writer(compressed);
  writer.U32(static_cast<uint32_t>(text.size()));
  if (HasOnlyLowBytes(text)) {
    writer.U8(kLowBytesForm);
    for (size_t i = 0; i < text.size(); i += 2) writer.U8(text[i]);
  } else {
    writer.U8(kPlainForm).Append(text);
  }
  return compressed;
}

PlatformResult<uint32_t> qvIntlGetCompUnicodeNoOfBytes(ByteView compressed) {
  if (compressed.size() < sizeof(uint32_t)) return PlatformStatus::kBadText;
  return LoadU32(compressed);
}

PlatformResult<size_t> qvIntlDecompressUnicode(ByteView compressed, MutableByteView buffer) {
  ByteReader reader(compressed);
  const uint32_t size = reader.U32();
  const uint8_t form = reader.U8();
  const bool low_bytes = form == kLowBytesForm && size % 2 == 0;
  const ByteView data = reader.Take(low_bytes ? size / 2 : size);
  if (!reader.ok() || (form != kPlainForm && !low_bytes)) return PlatformStatus::kBadText;
  if (!low_bytes) return CopyBytes(data, buffer);

  const size_t count = std::min<size_t>(size, buffer.size());
  for (size_t i = 0; i < count; ++i) buffer[i] = i % 2 == 0 ? data[i / 2] : 0;
  return count;
}

}  // namespace ko
