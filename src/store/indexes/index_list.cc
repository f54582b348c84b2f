#include "store/indexes/index_list.h"

#include <algorithm>

#include "store/records/record_chain.h"
#include "store/records/record_cursor.h"

namespace ko {
namespace {

constexpr uint32_t kOwnDefinitionsFlag = 0x100;

// One of the three entries that list an index.
struct ListingEntry {
  RecordCursor list;
  FieldEntry entry;

  Status Write(uint32_t value) const {
    return WriteFieldEntry(list, {entry.tag, entry.index, value});
  }
};

Result<ListingEntry> FindListingEntry(StoreFile& file, RecordId index, FieldTag tag) {
  KO_ASSIGN_OR_RETURN(const RecordCursor list, OpenRecord(file, kIndexListRecord));
  bool reached = false;
  const Result<FieldEntry> entry = FindSlot(list, kNoEntryIndex, [&](const FieldEntry& slot) {
    reached = reached || (slot.tag == FieldTag::kListedIndex && slot.value == index);
    return reached && slot.tag == tag;
  });
  if (entry.status() == Status::kFieldAbsent) return Status::kIndexNotListed;
  KO_RETURN_IF_ERROR(entry);
  return ListingEntry{list, *entry};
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

Result<bool> HasOwnDefinitions(StoreFile& mailbox) {
  KO_ASSIGN_OR_RETURN(const RecordCursor list, OpenRecord(mailbox, kIndexListRecord));
  return (list.flags() & kOwnDefinitionsFlag) != 0;
}

Status MarkOwnDefinitions(StoreFile& mailbox) {
  KO_ASSIGN_OR_RETURN(RecordCursor list, OpenRecord(mailbox, kIndexListRecord));
  return list.ChangeFlags(kOwnDefinitionsFlag, FlagChange::kSet);
}

}  // namespace ko
