// Page 0 of a store file. It starts with the header record, whose fields say how far the file's
// spaces reach, and stays pinned while the file is open.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/bytes.h"
#include "store/field_tag.h"
#include "store/pages/page_transfer.h"
#include "store/status.h"

namespace ko {

struct IoHandle;
class StoreFile;

// Flags of the header record.
inline constexpr uint32_t kHeaderTracksChanges = 0x100;
inline constexpr uint32_t kHeaderSuperseded = 0x200;

// Writes the first page of a file that has only its key page so far: the header record, and an
// index list with the two indexes that every file has, both still empty.
Status CreateHeaderPage(IoHandle& file, const CipherState& cipher);

// Reads page 0 anew with the file's key and fills `file.pages()` from it; it is meant to follow
// DropFilePages. A malformed header record answers 33312, a missing field 33380. A copy of page 0
// as stored, which a transfer brought in just now, is taken instead of reading it again, unless it
// fails its check.
Status LoadHeader(StoreFile& file, KeyTrust trust = KeyTrust::kKnown,
                  const std::optional<PageImage>& stored = std::nullopt);

// The header record as this handle sees it now, its own changes included. A change needs the lock
// and seals the record again.
Result<uint32_t> GetHeaderField(StoreFile& file, FieldTag tag);
Status SetHeaderField(StoreFile& file, FieldTag tag, uint32_t value);
Result<uint32_t> GetHeaderFlags(StoreFile& file);

// Where the value of the first field with `tag` lies in the body of page 0.
Result<uint32_t> FindHeaderField(ByteView body, FieldTag tag);

struct TaggedEntry {
  uint32_t index = 0;
  uint32_t value = 0;
};

// The first of the whole slots in `slots` that has `tag`, numbered from `first_index`; or 33380.
Result<TaggedEntry> FindEntryByTag(ByteView slots, FieldTag tag, uint32_t first_index = 0);

}  // namespace ko
