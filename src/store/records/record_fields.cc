// Writing and removing the fields of a record. Slots are found and blocks are written first, which
// shows to nobody and may fail harmlessly; only then do the entries and the keys change, together.
#include <algorithm>
#include <array>
#include <vector>

#include "store/indexes/key_upkeep.h"
#include "store/records/all_or_nothing.h"
#include "store/records/attribute_definition.h"
#include "store/records/field_data.h"
#include "store/records/record_chain.h"
#include "store/records/record_cursor.h"

namespace ko {
namespace {

constexpr uint32_t kSlotsAddedToFullRecord = 3;

bool IsIndexStatus(Status status) {
  constexpr uint32_t kFirst = 33480;
  constexpr uint32_t kEnd = 33520;
  return static_cast<uint32_t>(status) >= kFirst && static_cast<uint32_t>(status) < kEnd;
}

Status AnswerOfChange(Status status, size_t request_count) {
  if (status == Status::kOk || request_count == 1 || IsIndexStatus(status)) return status;
  return Status::kSomeRequestsFailed;
}

// Empty slots, found as they are taken: the record grows, if it must, at the same point as if each
// were looked for alone. No more than `wanted` are taken.
class EmptySlots {
 public:
  EmptySlots(const RecordCursor& record, size_t wanted) : record_(record), wanted_(wanted) {}

  Result<EntryIndex> Take() {
    if (next_ == found_.size()) {
      KO_RETURN_IF_ERROR(FindMore());
      if (next_ == found_.size()) {
        KO_RETURN_IF_ERROR(ExtendRecord(record_, kSlotsAddedToFullRecord));
        KO_RETURN_IF_ERROR(FindMore());
      }
      if (next_ == found_.size()) return Status::kFieldAbsent;
    }
    return found_[next_++];
  }

 private:
  // In one walk, those after the last taken, as many as are still wanted.
  Status FindMore() {
    const EntryIndex after = found_.empty() ? kNoEntryIndex : found_.back();
    const Result<FieldEntry> last = FindSlot(record_, after, [this](const FieldEntry& slot) {
      if (slot.tag == FieldTag::kEmptySlot) found_.push_back(slot.index);
      return found_.size() >= wanted_;
    });
    return last.status() == Status::kFieldAbsent ? Status::kOk : last.status();
  }

  const RecordCursor& record_;
  size_t wanted_;
  std::vector<EntryIndex> found_;
  size_t next_ = 0;
};

// Gives the request its slot, a new one or the one that it names, and its value. Slots stay empty
// until all are prepared.
Status PrepareWrite(const RecordCursor& record, FieldRequest& request, const FieldData& data,
                    EmptySlots& empty, bool check_named_entry) {
  if (request.index == kNoEntryIndex) {
    KO_ASSIGN_OR_RETURN(request.index, empty.Take());
  } else if (check_named_entry) {
    KO_RETURN_IF_ERROR(record.Entry({request.tag, request.index}));
  }
  KO_ASSIGN_OR_RETURN(const auto definition,
                      GetAttributeDefinition(record.post_office(), request.tag));
  KO_ASSIGN_OR_RETURN(request.value, StoreFieldData(record.file(), data, definition));
  return Status::kOk;
}

// The index at which `Set` writes: that of the entry meant, or none for a tag that has no entry.
Result<EntryIndex> IndexToRewrite(const RecordCursor& record, FieldSelector field) {
  if (field.index != kNoEntryIndex) return field.index;
  KO_ASSIGN_OR_RETURN(const auto entry, IfPresent(record.FindField(field.tag)));
  return entry ? entry->index : kNoEntryIndex;
}

// The same for each request, in one pass over the record: each takes the first entry of its tag.
Status FindIndexesToRewrite(const RecordCursor& record, std::span<FieldRequest> requests) {
  size_t unfound = requests.size();
  if (unfound == 0) return Status::kOk;
  const Result<FieldEntry> last = FindSlot(record, kNoEntryIndex, [&](const FieldEntry& slot) {
    for (FieldRequest& request : requests) {
      if (request.tag != slot.tag || request.index != kNoEntryIndex) continue;
      request.index = slot.index;
      --unfound;
    }
    return unfound == 0;
  });
  return last.status() == Status::kFieldAbsent ? Status::kOk : last.status();
}

}  // namespace

Status RecordCursor::Set(FieldSelector field, const FieldData& data) {
  FieldRequest request{field.tag};
  KO_ASSIGN_OR_RETURN(request.index, IndexToRewrite(*this, field));
  const NamedEntries named =
      field.index == kNoEntryIndex ? NamedEntries::kFoundHere : NamedEntries::kToCheck;
  return WriteRecordFields({&request, 1}, {&data, 1}, named);
}

Status RecordCursor::Append(FieldTag tag, const FieldData& data) {
  FieldRequest request{tag};
  return WriteRecordFields({&request, 1}, {&data, 1});
}

Status RecordCursor::SetAll(const FieldList& fields) {
  return WriteFieldList(fields, ExistingEntry::kRewrite);
}

Status RecordCursor::AppendAll(const FieldList& fields) {
  return WriteFieldList(fields, ExistingEntry::kKeep);
}

Status RecordCursor::Remove(FieldSelector field) {
  FieldRequest request{field.tag, field.index};
  return DeleteFields({&request, 1});
}

Status RecordCursor::WriteFieldList(const FieldList& fields, ExistingEntry existing) {
  std::vector<FieldRequest> requests;
  std::vector<FieldData> data;
  requests.reserve(fields.size());
  data.reserve(fields.size());
  for (const Field& field : fields) {
    requests.push_back({field.tag});
    data.push_back(field.data);
  }
  if (existing == ExistingEntry::kRewrite) {
    KO_RETURN_IF_ERROR(FindIndexesToRewrite(*this, requests));
  }
  return WriteRecordFields(requests, data, NamedEntries::kFoundHere);
}

Status RecordCursor::WriteRecordFields(std::span<FieldRequest> requests,
                                       std::span<const FieldData> data) {
  return WriteRecordFields(requests, data, NamedEntries::kToCheck);
}

Status RecordCursor::WriteRecordFields(std::span<FieldRequest> requests,
                                       std::span<const FieldData> data, NamedEntries named) {
  const auto is_record_id = [](const FieldRequest& request) {
    return request.tag == FieldTag::kRecordId;
  };
  if (data.size() != requests.size() || std::ranges::any_of(requests, is_record_id)) {
    return Status::kBadArgument;
  }
  KO_RETURN_IF_ERROR(BeginChangeOfLiveRecord());

  std::vector<FieldEntry> entries;
  std::vector<FieldTag> tags;
  entries.reserve(requests.size());
  tags.reserve(requests.size());
  EmptySlots empty(*this, static_cast<size_t>(
                              std::ranges::count(requests, kNoEntryIndex, &FieldRequest::index)));
  for (size_t i = 0; i < requests.size(); ++i) {
    FieldRequest& request = requests[i];
    request.status = PrepareWrite(*this, request, data[i], empty, named == NamedEntries::kToCheck);
    KO_RETURN_IF_ERROR(AnswerOfChange(request.status, requests.size()));
    entries.push_back({request.tag, request.index, request.value});
    tags.push_back(request.tag);
  }
  return AnswerOfChange(ReplaceEntries(entries, tags), requests.size());
}

Status RecordCursor::DeleteFields(std::span<FieldRequest> requests) {
  KO_RETURN_IF_ERROR(BeginChangeOfLiveRecord());

  std::vector<FieldEntry> entries;
  std::vector<FieldTag> tags;
  entries.reserve(requests.size());
  tags.reserve(requests.size());
  for (FieldRequest& request : requests) {
    request.status = ReadField(request);
    KO_RETURN_IF_ERROR(AnswerOfChange(request.status, requests.size()));
    entries.push_back({FieldTag::kEmptySlot, request.index, 0});
    tags.push_back(request.tag);
  }
  return AnswerOfChange(ReplaceEntries(entries, tags), requests.size());
}

Status RecordCursor::WriteEntry(FieldEntry entry) {
  if (entry.tag == FieldTag::kRecordId || entry.tag == FieldTag::kContinuation) {
    return Status::kBadArgument;
  }
  KO_RETURN_IF_ERROR(BeginChangeOfLiveRecord());
  if (entry.index == kNoEntryIndex) {
    KO_ASSIGN_OR_RETURN(entry.index, EmptySlots(*this, 1).Take());
  }
  KO_ASSIGN_OR_RETURN(const auto replaced, IfPresent(ReadFieldEntry(*this, entry.index)));
  if (!replaced) return Status::kEntryBeyondChain;
  const std::array tags = {replaced->tag, entry.tag};
  return ReplaceEntries({&entry, 1}, tags);
}

Status RecordCursor::ReplaceEntries(std::span<const FieldEntry> entries,
                                    std::span<const FieldTag> tags) {
  return AllOrNothing(*file_, [&]() -> Status {
    if (is_new()) return WriteFieldEntries(*this, entries);
    KO_ASSIGN_OR_RETURN(const auto keys, RecordKeys::BeforeFieldChange(*this, tags));
    KO_RETURN_IF_ERROR(WriteFieldEntries(*this, entries));
    KO_ASSIGN_OR_RETURN(const bool keys_changed, keys.UpdateRecordKeys(*this));
    return keys_changed ? ReplaceFlags(flags_ | kRecordKeysChangedFlag) : Status::kOk;
  });
}

}  // namespace ko
