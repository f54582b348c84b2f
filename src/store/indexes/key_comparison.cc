/*
 * Finds how a search key stands to an index entry, part by part, up to the first part that
 * differs. Numbers compare as integers, and texts as bytes or by the rules of a language. Where a
 * stored text is cut and agrees as far as it goes, the record is read to settle the order.
 */
#include "store/indexes/key_comparison.h"

#include <algorithm>
#include <optional>

#include "platform/intl.h"
#include "store/indexes/record_key.h"
#include "store/io/store_file.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

// The shorter text counts as padded with zeros.
KeyOrder CompareAsBytes(ByteView a, ByteView b) {
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    // With "abc" against "ab" the third step compares 'c' with 0 and gives kAfter, while "ab" and
    // "ab" with a zero behind it are the same.
    const KeyOrder order = OrderOf(i < a.size() ? a[i] : 0, i < b.size() ? b[i] : 0);
    if (order != KeyOrder::kSame) return order;
  }
  return KeyOrder::kSame;
}

// A stored text that is cut equals every text that begins with it.
Result<KeyOrder> CompareTextBytes(const PostOfficeHandle& post_office, const KeyPart& part,
                                  ByteView text, StoredText stored) {
  if (!part.is_language_aware() && !part.is_hashed()) {
    // Against the cut text "abcd", the key "abcdef" shrinks to four bytes and is the same. The key
    // "abc" stays as it is and comes before.
    if (stored.is_cut) text = text.first(std::min(text.size(), stored.text.size()));
    return CompareAsBytes(text, stored.text);
  }
  uint16_t flags = stored.is_cut ? kCompareCutText : 0;
  if (part.is_hashed()) flags |= kCompareHashedText;
  if (post_office.text_settings().compare_flag) flags |= kComparePostOfficeOption;
  KO_ASSIGN_OR_RETURN(
      const int order,
      post_office.intl().qvIntlStrCmp(CodePageOfPart(post_office, part), text, stored.text, flags));
  return OrderOf(order, 0);
}

}  // namespace

Result<KeyOrder> CompareWithRecordText(StoreFile& file, const KeyPart& part, ByteView text,
                                       const IndexEntry& entry) {
  // Entries of inner nodes have only a key, so there is no record to read.
  if (entry.record == 0) return KeyOrder::kUnknown;
  KO_ASSIGN_OR_RETURN(std::optional<Bytes> whole, DecodeKeyPart(file, part, entry));
  if (!whole) return KeyOrder::kUnknown;
  if (part.is_hashed()) whole = SwapNameParts(*whole);
  return CompareTextBytes(file.post_office(), part, text, {*whole});
}

Result<KeyOrder> ComparePart(StoreFile& file, const KeyPart& part, const KeyValue& value,
                             const IndexEntry& entry) {
  // A hashed part ends here too. kSame then means only that the hashes are equal, and a caller
  // that needs the text must ask CompareWithRecordText.
  if (part.is_number()) return OrderOf(value.number, StoredNumberOf(part, entry.key));
  const StoredText stored = StoredTextOf(part, entry.key);
  KO_ASSIGN_OR_RETURN(const KeyOrder order,
                      CompareTextBytes(file.post_office(), part, value.text, stored));
  // A difference within the stored bytes is final and saves the read of the record.
  if (order != KeyOrder::kSame || !stored.is_cut) return order;
  return CompareWithRecordText(file, part, value.text, entry);
}

Result<KeyOrder> CompareKeys(StoreFile& file, const KeyDefinition& definition, KeyView key,
                             const IndexEntry& entry) {
  // The key may have fewer parts than the definition, but not more. Two values for an index of
  // three parts give kSame for each entry that agrees in those two.
  for (size_t i = 0; i < key.size(); ++i) {
    const KeyPart& part = definition.parts[i];
    KO_ASSIGN_OR_RETURN(const KeyOrder order, ComparePart(file, part, key[i], entry));
    if (order != KeyOrder::kSame) return InIndexOrder(part, order);
  }
  return KeyOrder::kSame;
}

}  // namespace ko
