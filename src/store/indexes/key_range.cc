#include "store/indexes/key_range.h"

#include <algorithm>
#include <utility>

#include "store/indexes/index_tree.h"
#include "store/indexes/record_key.h"
#include "store/io/store_file.h"
#include "store/records/field_data.h"

namespace ko {
namespace {

// Whether the mode admits an entry whose value stands so to the term's.
bool ModeAdmits(MatchMode mode, KeyOrder entry_to_term) {
  switch (entry_to_term) {
    case KeyOrder::kBefore:
      return mode < MatchMode::kEqual;
    case KeyOrder::kSame:
      return mode != MatchMode::kBelow && mode != MatchMode::kAbove;
    case KeyOrder::kAfter:
      return mode > MatchMode::kEqual;
    default:
      return false;
  }
}

// How the values that a walk meets later stand to those that it met earlier.
KeyOrder LaterValues(const KeyPart& part, Direction direction) {
  return InIndexOrder(part,
                      direction == Direction::kForward ? KeyOrder::kAfter : KeyOrder::kBefore);
}

}  // namespace

Result<KeyRange::Term> KeyRange::TranslateSearchTerm(const IndexTree& tree, const SearchKey& term) {
  if (term.part >= tree.definition().parts.size()) return Status::kBadIndexRequest;
  if (term.mode < MatchMode::kBelow || term.mode > MatchMode::kAbove) return Status::kBadMatchMode;
  const KeyPart& part = tree.definition().parts[term.part];
  const bool takes_number = part.is_number() && !part.is_hashed();
  if (std::holds_alternative<uint32_t>(term.value) != takes_number) return Status::kBadIndexRequest;
  if (takes_number) return Term{term.part, term.mode, {std::get<uint32_t>(term.value)}};

  const PostOfficeHandle& post_office = tree.file().post_office();
  const Bytes& text = std::get<Bytes>(term.value);
  KeyValue value;
  if (part.type == KeyType::kText || part.is_hashed()) {
    KO_ASSIGN_OR_RETURN(value.text, ToStoreCodePage(post_office, text));
  } else {
    value.text = text;
  }
  if (part.is_hashed()) {
    KO_ASSIGN_OR_RETURN(value.number, HashKeyText(post_office, value.text));
  }
  return Term{term.part, term.mode, std::move(value)};
}

Result<KeyRange> KeyRange::NarrowedBy(const IndexTree& tree, const SearchKeys& terms) const {
  KeyRange narrowed;
  narrowed.terms_.reserve(terms_.size() + terms.size());
  narrowed.terms_ = terms_;
  for (const SearchKey& given : terms) {
    KO_ASSIGN_OR_RETURN(Term term, TranslateSearchTerm(tree, given));
    const auto is_later_part = [&given](const Term& other) { return other.part > given.part; };
    narrowed.terms_.insert(
        std::find_if(narrowed.terms_.begin(), narrowed.terms_.end(), is_later_part),
        std::move(term));
  }
  return narrowed;
}

// Any term that shuts out the earlier values will do; an equality is the best, then the newest.
const KeyRange::Term* KeyRange::FindStartingTerm(size_t part_index, const KeyPart& part,
                                                 Direction direction) const {
  const Term* found = nullptr;
  for (const Term& term : terms_) {
    if (term.part != part_index) continue;
    if (term.mode == MatchMode::kEqual) return &term;
    if (ModeAdmits(term.mode, LaterValues(part, direction))) found = &term;
  }
  return found;
}

KeptPlace KeyRange::BuildSearchKey(const KeyDefinition& definition, Direction direction) const {
  KeptPlace place;
  if (direction == Direction::kBackward) place.record = IndexPlace::kAfterAllRecords;
  place.key.reserve(definition.parts.size());
  for (const KeyPart& part : definition.parts) {
    const Term* term = FindStartingTerm(place.key.size(), part, direction);
    if (term == nullptr) break;
    place.key.push_back(term->value);
  }
  return place;
}

// A part that has run past its limit ends the walk only if no earlier part can still advance and so
// let it start over: each of those must be at a limit of its own.
Result<RangeHint> KeyRange::Check(const IndexTree& tree, const IndexEntry& entry,
                                  Direction direction) const {
  bool is_inside = true;
  size_t parts_at_limit = 0;
  for (const Term& term : terms_) {
    const KeyPart& part = tree.definition().parts[term.part];
    KO_ASSIGN_OR_RETURN(KeyOrder order, ComparePart(tree.file(), part, term.value, entry));

    const KeyOrder later = LaterValues(part, direction);
    if (term.part <= parts_at_limit && !ModeAdmits(term.mode, later)) {
      if (Reversed(order) == later) return RangeHint::kPastTheEnd;
      if (order == KeyOrder::kSame) parts_at_limit = term.part + 1;
    }
    // Different texts can share a hash, and then lie in no order among themselves.
    if (part.is_hashed() && order == KeyOrder::kSame) {
      KO_ASSIGN_OR_RETURN(order, CompareWithRecordText(tree.file(), part, term.value.text, entry));
    }
    is_inside = is_inside && ModeAdmits(term.mode, Reversed(order));
  }
  return is_inside ? RangeHint::kInside : RangeHint::kOutside;
}

}  // namespace ko
