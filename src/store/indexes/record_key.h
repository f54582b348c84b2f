// The key that a record's fields give it in an index.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/bytes.h"
#include "store/indexes/key.h"
#include "store/indexes/key_definition.h"
#include "store/indexes/stored_key.h"
#include "store/status.h"

namespace ko {

class PostOfficeHandle;
class RecordCursor;
class StoreFile;

// Nothing when one of the key's fields is missing or empty.
Result<std::optional<Key>> BuildRecordKey(const KeyDefinition& definition,
                                          const RecordCursor& record);

// The same, and nothing for a record whose type or criteria keep it out of the index.
Result<std::optional<Key>> KeyInIndex(const KeyDefinition& definition, const RecordCursor& record);

// The whole text behind a cut or hashed part of a leaf's entry, read from its record. Nothing when
// the record no longer agrees with the entry: another process is half-way through its commit, or
// died there.
Result<std::optional<Bytes>> DecodeKeyPart(StoreFile& file, const KeyPart& part,
                                           const IndexEntry& entry);

// The whole key of a leaf's entry; nothing when a part of it cannot be had.
Result<std::optional<Key>> DecodeKey(StoreFile& file, const KeyDefinition& definition,
                                     const IndexEntry& entry);

// Turns a name in two parts, "Smith\0Ann\0", into "Ann Smith\0". Other texts stay as they are.
Bytes SwapNameParts(ByteView text);

// The hash of a text in the store's code page. Case makes no difference, nor does a swap as above.
Result<uint32_t> HashKeyText(const PostOfficeHandle& post_office, ByteView text);

}  // namespace ko
