// The entries of an index that meet a set of terms: where a walk over them starts, which entries it
// takes, and when it may stop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/indexes/key_definition.h"
#include "store/indexes/search_key.h"
#include "store/indexes/tree_path.h"
#include "store/status.h"

namespace ko {

class IndexTree;

enum class RangeHint : uint8_t {
  kInside,
  kOutside,
  kPastTheEnd,  // outside, and so is every further entry in the walk's direction
};

// Without terms it is the whole index.
class KeyRange {
 public:
  // This range, narrowed by a caller's terms. A part outside the definition or a value of the wrong
  // sort answers 33489, an unknown mode 33510.
  Result<KeyRange> NarrowedBy(const IndexTree& tree, const SearchKeys& terms) const;

  bool is_whole_index() const { return terms_.empty(); }

  // A place that a walk in this direction reaches before any entry of the range.
  KeptPlace BuildSearchKey(const KeyDefinition& definition, Direction direction) const;

  Result<RangeHint> Check(const IndexTree& tree, const IndexEntry& entry,
                          Direction direction) const;

 private:
  struct Term {
    size_t part = 0;
    MatchMode mode = MatchMode::kEqual;
    KeyValue value;  // for a hashed part, both the hash and the text
  };

  static Result<Term> TranslateSearchTerm(const IndexTree& tree, const SearchKey& term);
  const Term* FindStartingTerm(size_t part_index, const KeyPart& part, Direction direction) const;

  std::vector<Term> terms_;  // by ascending part
};

}  // namespace ko
