// A key as a node stores it: each part at a fixed place and length, a long text cut short.
#pragma once

#include <cstdint>

#include "platform/bytes.h"
#include "store/indexes/key.h"
#include "store/indexes/key_definition.h"
#include "store/status.h"

namespace ko {

class PostOfficeHandle;

// One slot of a node. It points into the node.
struct IndexEntry {
  ByteView key;
  RecordId record = 0;    // 0 in an inner node, and in the sentinel that ends the last leaf
  uint32_t location = 0;  // the offset of the record's first piece
};

struct StoredText {
  ByteView text;
  bool is_cut = false;
};

inline uint32_t StoredNumberOf(const KeyPart& part, ByteView key) {
  return LoadU32(key, part.offset);
}
StoredText StoredTextOf(const KeyPart& part, ByteView key);

// The code page in which a text part is compared and cut.
uint16_t CodePageOfPart(const PostOfficeHandle& post_office, const KeyPart& part);

// What a text part keeps of `text`. The answer points into it.
Result<StoredText> FitTextToPart(const PostOfficeHandle& post_office, const KeyPart& part,
                                 ByteView text);

Result<Bytes> EncodeKey(const PostOfficeHandle& post_office, const KeyDefinition& definition,
                        const Key& key);

// The highest value of each ascending part and the lowest of each descending one.
Result<Bytes> SentinelKey(const PostOfficeHandle& post_office, const KeyDefinition& definition);

}  // namespace ko
