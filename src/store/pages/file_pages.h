// What the page layer keeps for each open store file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "store/pages/page_layout.h"
#include "store/pages/page_pin.h"

namespace ko {

// Record space and page space share the logical space, a page at a time. Each ends where its last
// allocation ends.
struct SpaceEnds {
  uint32_t page_count() const { return PagesFor(std::max(record_space, page_space)); }

  uint32_t record_space = 0;
  uint32_t page_space = 0;
};

// The page in which the last read of message text stopped, kept for a read that goes on from there.
struct TextReadPosition {
  uint32_t offset = 0;
  PageImage page{};
};

// The page in which the last write of message text stopped. It is written when a write goes on
// past it, before the file is read, and when write access ends: so a page that is filled by
// several writes in a row is written once. Bytes from `begin` to `end` of its body are the
// writer's; the rest come from the stored page when it is written.
struct PendingTextPage {
  uint32_t owner = 0;
  uint32_t number = 0;
  uint32_t begin = 0;
  uint32_t end = 0;
  PageImage page{};
};

struct FilePages {
  PagePin header;  // page 0; empty from DropFilePages until LoadHeader
  SpaceEnds ends;
  SpaceEnds committed_ends;
  // The generation whose header gave `committed_ends`: the pages that its file surely holds.
  std::optional<uint8_t> ends_generation;

  // As LoadHeader found them.
  uint32_t header_flags = 0;
  uint32_t schema_counter = 0;

  // The text file only.
  uint32_t text_access_depth = 0;
  std::optional<TextReadPosition> text_position;
  std::optional<PendingTextPage> pending_text;  // only while write access is held
};

}  // namespace ko
