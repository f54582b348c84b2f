// What a reader of KO_FORMAT_FAX gets: the PCX file, whose length is not the stored one.
#pragma once

#include <memory>

#include "messages/items/item_stream.h"

namespace ko {

// Answers -1 unless the stored bytes begin with a header that makes sense.
ApiResult<std::unique_ptr<ItemStream>> OpenFaxItemStream(std::unique_ptr<ItemStream> stored);

}  // namespace ko
