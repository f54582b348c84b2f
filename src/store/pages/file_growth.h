// Allocating space at the end of a locked store file. New space reads as zeros. A request that
// would take the file past 4 GiB answers 33305 and changes nothing.
#pragma once

#include <cstdint>

#include "store/pages/file_pages.h"
#include "store/pages/page_pin.h"
#include "store/status.h"

namespace ko {

enum class Placement : uint8_t {
  kRecordPiece,  // so that neither its header nor any slot spans two pages
  kUnbroken,     // on a new page unless it fits into the current one
  kBlock,        // right at the end of record space, unless index nodes are in the way
};

// The logical offset at which the rule puts `size` bytes.
uint64_t PlaceInRecordSpace(SpaceEnds ends, uint32_t size, Placement placement);

// Allocates record space and answers its logical offset.
Result<uint32_t> ExtendStoreFile(StoreFile& file, uint32_t size, Placement placement);

// Allocates one page of page space for an index node.
Result<PagePin> AllocatePage(StoreFile& file, PageKind kind);

}  // namespace ko
