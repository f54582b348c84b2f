/*
 * Opens a fax item's image at its first use and keeps it, with its position, for later calls. Both
 * ways to save go through `SavePieces`, which rewinds the image and moves pieces from the given
 * `PcxImage` method into a file until one comes back empty. `Load` goes the other way: it checks
 * the file's header before it touches the item, then drops the open image so that the next use
 * opens the new one.
 */
#include "messages/images/pcx_image_stream.h"

#include <array>

#include "core/streams/file_stream.h"
#include "ko/item_attributes.h"
#include "messages/items/item_transfer.h"
#include "messages/items/representation_stream.h"

namespace ko {

ApiResult<PcxImage*> PcxImageStream::Image() {
  if (image_) return &*image_;
  if (!item_ || item_->Class() != ItemClass::kFaxImage || item_->header().IsEnclosed()) {
    return ApiError::kFailed;
  }
  KO_ASSIGN_OR_RETURN(auto stored, RepresentationStream::Open(
                                       *item_, *FindItemFormat(KO_FORMAT_FAX), ItemMode::kRead));
  return &image_.emplace(std::move(stored));
}

ApiError PcxImageStream::Save(std::string_view path) {
  return SavePieces(path, &PcxImage::ReadBlock);
}

ApiError PcxImageStream::SaveStored(std::string_view path) {
  KO_ASSIGN_OR_RETURN(PcxImage* const image, Image());
  // `layout` holds nothing before this, and the choice below depends on it.
  KO_RETURN_IF_ERROR(image->Prepare());
  return SavePieces(path, image->layout()->is_g3 ? &PcxImage::ReadStored : &PcxImage::ReadBlock);
}

ApiError PcxImageStream::SavePieces(std::string_view path, ReadPiece read) {
  KO_ASSIGN_OR_RETURN(PcxImage* const image, Image());
  KO_RETURN_IF_ERROR(image->Prepare());
  FileStream file(item_->header().session(), path);
  if (!IsOk(file.Create(kOpenSharedReadWrite))) return ApiError::kFailed;
  // Besides starting over, this puts the reader behind the 128 bytes of the header, so
  // `ReadStored` writes the data alone.
  KO_RETURN_IF_ERROR(image->Rewind());

  // Callers know a file that does not even take the header by the general failure.
  ApiError if_refused = read == &PcxImage::ReadBlock ? ApiError::kFailed : ApiError::kShortWrite;
  // The first piece from `ReadBlock` is the header by itself, since the rewind made it due again.
  // Only a refusal of that piece is the general failure; later ones are a short write.
  std::array<uint8_t, PcxImage::kBlockSize> piece;
  while (const size_t count = (image->*read)(piece)) {
    if (!IsOk(file.Write(ByteView(piece).first(count)))) return if_refused;
    if_refused = ApiError::kShortWrite;
  }
  // `ReadStored` sets neither the end nor the header as given, so without this a later `ReadBlock`
  // would begin with the header.
  image->SkipToEnd();
  // A failed read stops the loop just as the end of the data does, and only the status tells that
  // the file is incomplete.
  if (!IsOk(image->status())) return ApiError::kFailed;
  return IsOk(file.Close()) ? ApiError::kOk : ApiError::kShortWrite;
}

ApiError PcxImageStream::Load(std::string_view path) {
  if (!item_) return ApiError::kFailed;
  FileStream file(item_->header().session(), path);
  if (!IsOk(file.Open(kOpenSharedRead))) return ApiError::kFailed;
  KO_RETURN_IF_ERROR(file.Seek(0, 0, SeekOrigin::kStart));
  PcxHeader header;
  const Transfer read = file.Read(header);
  KO_RETURN_IF_ERROR(read);
  if (read.count != header.size()) return ApiError::kFailed;
  if (!CheckHeader(header)) return ApiError::kBadFile;

  // The open image reads the representation that the import replaces. Pointers that `Image`
  // answered before are no longer valid after this, even when the import fails.
  image_.reset();
  return ImportItem(*item_, KO_FORMAT_FAX, path);
}

}  // namespace ko
