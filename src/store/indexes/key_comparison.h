// The order of an index: how a key in memory stands to the entry in a slot.
#pragma once

#include <cstdint>

#include "platform/bytes.h"
#include "store/indexes/key.h"
#include "store/indexes/key_definition.h"
#include "store/indexes/stored_key.h"
#include "store/status.h"

namespace ko {

class StoreFile;

enum class KeyOrder : int8_t {
  kBefore = -1,
  kSame = 0,
  kAfter = 1,
  // The key begins with the entry's cut text, and no record tells the rest: the entry is in an
  // inner node, or is out of date. A search treats it as kBefore, so as to pass nothing that it
  // wants.
  kUnknown = 2,
};

template <typename Number>
constexpr KeyOrder OrderOf(Number a, Number b) {
  if (a == b) return KeyOrder::kSame;
  return a < b ? KeyOrder::kBefore : KeyOrder::kAfter;
}

constexpr KeyOrder Reversed(KeyOrder order) {
  if (order == KeyOrder::kBefore) return KeyOrder::kAfter;
  return order == KeyOrder::kAfter ? KeyOrder::kBefore : order;
}

// Turns an order of values into one of places in the index.
inline KeyOrder InIndexOrder(const KeyPart& part, KeyOrder order) {
  return part.is_ascending() ? order : Reversed(order);
}

// The order of the values, whichever way the part runs. A hashed part compares as its hash.
Result<KeyOrder> ComparePart(StoreFile& file, const KeyPart& part, const KeyValue& value,
                             const IndexEntry& entry);

// The same against the whole text behind a cut or hashed part, which costs a read of the record.
Result<KeyOrder> CompareWithRecordText(StoreFile& file, const KeyPart& part, ByteView text,
                                       const IndexEntry& entry);

// In index order, over as many parts as `key` has.
Result<KeyOrder> CompareKeys(StoreFile& file, const KeyDefinition& definition, KeyView key,
                             const IndexEntry& entry);

}  // namespace ko
