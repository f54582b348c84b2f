// The handle through which a caller reads a fax item as an image.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "core/handle.h"
#include "messages/images/pcx_image.h"
#include "messages/items/item_list.h"

namespace ko {

class PcxImageStream final : public Handle {
 public:
  // Nothing is read yet. Without an item, or with one that is no fax, every use fails.
  explicit PcxImageStream(std::optional<ItemList> item) : item_(std::move(item)) {}

  ApiResult<PcxImage*> Image();

  // Both write the whole image, however much has been read, and leave it at its end. They answer -3
  // when the file does not take all of it.
  ApiError Save(std::string_view path);
  // G3 data as they are stored, without the header. Other data as by `Save`.
  ApiError SaveStored(std::string_view path);

  // Makes a PCX file the item's fax image. Answers -4 when it fails `CheckHeader`.
  ApiError Load(std::string_view path);

 private:
  using ReadPiece = size_t (PcxImage::*)(MutableByteView);
  ApiError SavePieces(std::string_view path, ReadPiece read);

  std::optional<ItemList> item_;
  std::optional<PcxImage> image_;
};

}  // namespace ko
