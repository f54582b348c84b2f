#include "store/indexes/index_list.h"

#include <algorithm>
#include <optional>

#include "platform/function_ref.h"
#include "store/records/record_chain.h"
#include "store/records/record_cursor.h"

namespace ko {
namespace {

constexpr uint32_t kOwnDefinitionsFlag = 0x100;

// A mailbox has about as many indexes.
constexpr size_t kUsualIndexCount = 16;

// One of the three entries that list an index.
struct ListingEntry {
  RecordCursor list;
  FieldEntry entry;

  Status Write(uint32_t value) const {
    return WriteFieldEntry(list, {entry.tag, entry.index, value});
  }
};

// Looks for one of the entries that list an index: the first with `tag` from the one that names the
// index on.
class ListingSearch {
 public:
  ListingSearch(RecordId index, FieldTag tag) : index_(index), tag_(tag) {}

  bool Takes(const FieldEntry& slot) {
    reached_ = reached_ || (slot.tag == FieldTag::kListedIndex && slot.value == index_);
    return reached_ && slot.tag == tag_;
  }

 private:
  RecordId index_;
  FieldTag tag_;
  bool reached_ = false;
};

// A walk over the list that takes nothing means that an index is not listed.
Result<FieldEntry> FindInList(const RecordCursor& list,
                              FunctionRef<bool(const FieldEntry&)> accept) {
  Result<FieldEntry> entry = FindSlot(list, kNoEntryIndex, accept);
  if (entry.status() == Status::kFieldAbsent) return Status::kIndexNotListed;
  return entry;
}

Result<ListingEntry> FindListingEntry(StoreFile& file, RecordId index, FieldTag tag) {
  KO_ASSIGN_OR_RETURN(const RecordCursor list, OpenRecord(file, kIndexListRecord));
  ListingSearch search(index, tag);
  KO_ASSIGN_OR_RETURN(const FieldEntry entry,
                      FindInList(list, [&](const FieldEntry& slot) { return search.Takes(slot); }));
  return ListingEntry{list, entry};
}

}  // namespace

Result<std::vector<RecordId>> ListedIndexes(StoreFile& file) {
  KO_ASSIGN_OR_RETURN(const RecordCursor list, OpenRecord(file, kIndexListRecord));
  KO_ASSIGN_OR_RETURN(std::vector<RecordId> indexes, list.Numbers(FieldTag::kListedIndex));
  std::sort(indexes.begin(), indexes.end());
  return indexes;
}

Status ListIndex(StoreFile& file, RecordId index) {
  KO_ASSIGN_OR_RETURN(RecordCursor list, OpenRecord(file, kIndexListRecord));
  return list.AppendAll({{FieldTag::kListedIndex, index},
                         {FieldTag::kIndexRoot, 0U},
                         {FieldTag::kIndexKeyCount, 0U}});
}

Status UnlistIndex(StoreFile& file, RecordId index) {
  // The id goes last, since the other two are found by it.
  for (const FieldTag tag :
       {FieldTag::kIndexKeyCount, FieldTag::kIndexRoot, FieldTag::kListedIndex}) {
    KO_ASSIGN_OR_RETURN(const ListingEntry found, FindListingEntry(file, index, tag));
    KO_RETURN_IF_ERROR(WriteFieldEntry(found.list, {FieldTag::kEmptySlot, found.entry.index, 0}));
  }
  return Status::kOk;
}

Result<uint32_t> ReadListedRoot(StoreFile& file, RecordId index) {
  KO_ASSIGN_OR_RETURN(const auto root, FindListingEntry(file, index, FieldTag::kIndexRoot));
  return root.entry.value;
}

Status VisitListedRoots(StoreFile& file, FunctionRef<bool(RecordId index, uint32_t root)> visit) {
  KO_ASSIGN_OR_RETURN(const RecordCursor list, OpenRecord(file, kIndexListRecord));
  // An index takes the first root from where it is first named, as a search for it would.
  std::vector<RecordId> named;
  named.reserve(kUsualIndexCount);
  size_t awaiting = 0;  // the first of `named` that has no root yet
  const Result<FieldEntry> stop = FindSlot(list, kNoEntryIndex, [&](const FieldEntry& slot) {
    if (slot.tag == FieldTag::kListedIndex && std::ranges::find(named, slot.value) == named.end()) {
      named.push_back(slot.value);
    } else if (slot.tag == FieldTag::kIndexRoot) {
      for (; awaiting < named.size(); ++awaiting) {
        if (!visit(named[awaiting], slot.value)) return true;
      }
    }
    return false;
  });
  return stop.status() == Status::kFieldAbsent ? Status::kOk : stop.status();
}

Status WriteListedRoot(StoreFile& file, RecordId index, uint32_t page) {
  KO_ASSIGN_OR_RETURN(const auto root, FindListingEntry(file, index, FieldTag::kIndexRoot));
  return root.Write(page);
}

Result<uint32_t> ReadKeyCount(StoreFile& file, RecordId index) {
  KO_ASSIGN_OR_RETURN(const auto count, FindListingEntry(file, index, FieldTag::kIndexKeyCount));
  return count.entry.value;
}

Status UpdateKeyCount(StoreFile& file, RecordId index, int change) {
  KO_ASSIGN_OR_RETURN(const auto count, FindListingEntry(file, index, FieldTag::kIndexKeyCount));
  return count.Write(count.entry.value + static_cast<uint32_t>(change));
}

void KeyCountChanges::Add(RecordId index, int change) {
  const auto known = std::ranges::find(changes_, index, &Change::index);
  if (known == changes_.end()) {
    changes_.reserve(kUsualIndexCount);
    changes_.push_back({index, change});
  } else {
    known->change += change;
  }
}

Status KeyCountChanges::Write(StoreFile& file) const {
  struct Count {
    ListingSearch search;
    int change = 0;
    std::optional<FieldEntry> entry;
  };
  std::vector<Count> counts;
  counts.reserve(changes_.size());
  for (const Change& change : changes_) {
    if (change.change != 0) {
      counts.push_back({{change.index, FieldTag::kIndexKeyCount}, change.change});
    }
  }
  if (counts.empty()) return Status::kOk;

  KO_ASSIGN_OR_RETURN(const RecordCursor list, OpenRecord(file, kIndexListRecord));
  size_t unfound = counts.size();
  KO_RETURN_IF_ERROR(FindInList(list, [&](const FieldEntry& slot) {
    for (Count& count : counts) {
      if (!count.entry && count.search.Takes(slot)) {
        count.entry = slot;
        --unfound;
      }
    }
    return unfound == 0;
  }));

  // Two indexes whose listings share a count, as only a damaged list has them, both add to it, as
  // they would one after the other.
  std::vector<FieldEntry> written;
  written.reserve(counts.size());
  for (const Count& count : counts) {
    const auto same = std::ranges::find(written, count.entry->index, &FieldEntry::index);
    FieldEntry& entry = same == written.end() ? written.emplace_back(*count.entry) : *same;
    entry.value += static_cast<uint32_t>(count.change);
  }
  std::ranges::sort(written, {}, &FieldEntry::index);  // so that each piece is sealed once
  return WriteFieldEntries(list, written);
}

Result<bool> HasOwnDefinitions(StoreFile& mailbox) {
  KO_ASSIGN_OR_RETURN(const RecordCursor list, OpenRecord(mailbox, kIndexListRecord));
  return (list.flags() & kOwnDefinitionsFlag) != 0;
}

Status MarkOwnDefinitions(StoreFile& mailbox) {
  KO_ASSIGN_OR_RETURN(RecordCursor list, OpenRecord(mailbox, kIndexListRecord));
  return list.ChangeFlags(kOwnDefinitionsFlag, FlagChange::kSet);
}

}  // namespace ko
