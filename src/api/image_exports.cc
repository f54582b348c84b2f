// The calls that read a fax item as a PCX image.

#include <algorithm>
#include <cstring>

#include "api/export_frame.h"
#include "ko/item_calls.h"
#include "messages/images/pcx_image_stream.h"
#include "messages/items/item_entry_list.h"

namespace ko {
namespace {

constexpr uint32_t kNoPcxCount = 0xFFFF;

uint32_t ReadFromImage(KoHandle image, size_t (PcxImage::*read)(MutableByteView), uint32_t count,
                       void* buffer) {
  return AnswerCount(image, [&](PcxImageStream& self) -> Transfer {
    const ApiResult<PcxImage*> opened = self.Image();
    if (buffer == nullptr || !opened.ok()) return {.error = ApiError::kFailed};
    PcxImage& source = **opened;
    const size_t given =
        (source.*read)({static_cast<uint8_t*>(buffer), std::min(count, kNoPcxCount)});
    return {given, given == 0 ? source.status() : ApiError::kOk};
  });
}

uint32_t SaveImage(KoHandle image, ApiError (PcxImageStream::*save)(std::string_view),
                   const void* path) {
  return static_cast<uint16_t>(AnswerCode(image, [&](PcxImageStream& self) {
    return path != nullptr ? (self.*save)(static_cast<const char*>(path)) : ApiError::kFailed;
  }));
}

uint32_t TellDoubling(KoHandle image, void* flag) {
  return AnswerNumber(image, [&](PcxImageStream& self) -> ApiResult<uint32_t> {
    const PcxImage* const opened = self.Image().value_or(nullptr);
    const uint16_t doubles =
        opened != nullptr && opened->layout() && opened->layout()->doubles_lines;
    if (flag != nullptr) std::memcpy(flag, &doubles, sizeof doubles);
    return kNoPcxCount;
  });
}

}  // namespace

extern "C" {

KoHandle KO_CALL KoOpenPCX(KoHandle items) {
  return AnswerHandle(items, [](ItemEntryList& self) -> ApiResult<std::unique_ptr<PcxImageStream>> {
    const ApiResult<ItemList> item = self.CurrentItem();
    return std::make_unique<PcxImageStream>(item.ok() ? std::optional(*item) : std::nullopt);
  });
}

uint32_t KO_CALL KoReadPCX(KoHandle image, uint32_t operation, uint32_t count, void* buffer) {
  if (ObjectBehind<PcxImageStream>(image) == nullptr) return 0;
  switch (operation) {
    case KO_PCX_READ_HEADER:
      return ReadFromImage(image, &PcxImage::ReadHeader, count, buffer);
    case KO_PCX_READ_BLOCK:
      return ReadFromImage(image, &PcxImage::ReadBlock, count, buffer);
    case KO_PCX_READ_ROW:
      return ReadFromImage(image, &PcxImage::ReadRow, count, buffer);
    case KO_PCX_SAVE:
      return SaveImage(image, &PcxImageStream::Save, buffer);
    case KO_PCX_SAVE_STORED:
      return SaveImage(image, &PcxImageStream::SaveStored, buffer);
    case KO_PCX_GET_DOUBLING:
      return TellDoubling(image, buffer);
    default:
      return kNoPcxCount;
  }
}

uint32_t KO_CALL KoTellPCX(KoHandle image) {
  return AnswerNumber(image, [](PcxImageStream& self) -> ApiResult<uint32_t> {
    KO_ASSIGN_OR_RETURN(const PcxImage* const opened, self.Image());
    return opened->Tell();
  });
}

KoError KO_CALL KoSeekPCX(KoHandle image, uint32_t position) {
  const auto seek = [&](PcxImageStream& self) -> ApiError {
    KO_ASSIGN_OR_RETURN(PcxImage* const opened, self.Image());
    return opened->Seek(position);
  };
  return AnswerCode(image, seek, ApiError::kOk);
}

KoError KO_CALL KoClosePCX(KoHandle image) {
  return AnswerClosing(
      image, [](PcxImageStream& /*self*/) { return ApiError::kOk; }, ApiError::kOk);
}

}  // extern "C"
}  // namespace ko
