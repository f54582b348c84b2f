#include "store/records/record_calls.h"

#include "store/io/file_lock.h"
#include "store/records/request_list.h"
#include "store/records/store_change.h"

namespace ko {
namespace {

Status MoveToNextEntry(const RecordCursor& record, FieldRequest& request, FieldWalk walk) {
  const Result<FieldEntry> next = walk == FieldWalk::kSameTag
                                      ? record.FindField(request.tag, request.index)
                                      : record.NextField(request.index);
  if (next.ok()) request = {next->tag, next->index, next->value};
  request.status = next.status();
  return request.status;
}

}  // namespace

Status CommitRecord(PostOfficeHandle& post_office, RecordReference record) {
  KO_ASSIGN_OR_RETURN(auto cursor, OpenRecord(post_office, record));
  return cursor.Commit();
}

Status DeleteRecord(PostOfficeHandle& post_office, RecordReference record) {
  KO_ASSIGN_OR_RETURN(auto cursor, OpenRecord(post_office, record));
  return cursor.Delete();
}

Result<RecordType> GetRecordType(PostOfficeHandle& post_office, RecordReference record) {
  KO_ASSIGN_OR_RETURN(const auto cursor, OpenRecord(post_office, record));
  return cursor.type();
}

Result<uint32_t> GetRecordFlags(PostOfficeHandle& post_office, RecordReference record) {
  KO_ASSIGN_OR_RETURN(const auto cursor, OpenRecord(post_office, record));
  return cursor.flags();
}

Status SetRecordUserFlags(PostOfficeHandle& post_office, RecordReference record, uint32_t flags) {
  KO_ASSIGN_OR_RETURN(auto cursor, OpenRecord(post_office, record));
  return cursor.SetUserFlags(flags);
}

Status ChangeRecordFlags(PostOfficeHandle& post_office, RecordReference record, uint32_t bits,
                         FlagChange change) {
  KO_ASSIGN_OR_RETURN(auto cursor, OpenRecord(post_office, record));
  return cursor.ChangeFlags(bits, change);
}

Result<uint32_t> GetRecordValue(PostOfficeHandle& post_office, RecordReference record,
                                FieldTag tag) {
  KO_ASSIGN_OR_RETURN(const auto cursor, OpenRecord(post_office, record));
  return cursor.Number(tag);
}

Result<std::string> GetRecordText(PostOfficeHandle& post_office, RecordReference record,
                                  FieldTag tag) {
  KO_ASSIGN_OR_RETURN(const auto cursor, OpenRecord(post_office, record));
  return cursor.Text(tag);
}

Result<size_t> ReadRecordData(PostOfficeHandle& post_office, RecordReference record,
                              FieldSelector field, MutableByteView buffer) {
  KO_ASSIGN_OR_RETURN(const auto cursor, OpenRecord(post_office, record));
  return cursor.ReadData(field, buffer);
}

Result<uint32_t> CountFieldsWithTag(PostOfficeHandle& post_office, RecordReference record,
                                    FieldTag tag) {
  KO_ASSIGN_OR_RETURN(const auto cursor, OpenRecord(post_office, record));
  KO_ASSIGN_OR_RETURN(const auto entries, cursor.Entries(tag));
  return static_cast<uint32_t>(entries.size());
}

Result<uint32_t> CountHolders(PostOfficeHandle& post_office, RecordReference record) {
  return CountFieldsWithTag(post_office, record, FieldTag::kHolder);
}

Status ReadField(PostOfficeHandle& post_office, RecordReference record, FieldRequest& request,
                 FieldWalk walk) {
  KO_ASSIGN_OR_RETURN(const auto cursor, OpenRecord(post_office, record));
  return MoveToNextEntry(cursor, request, walk);
}

Result<size_t> ReadNextRecordData(PostOfficeHandle& post_office, RecordReference record,
                                  FieldRequest& request, FieldWalk walk, MutableByteView buffer) {
  KO_ASSIGN_OR_RETURN(const auto cursor, OpenRecord(post_office, record));
  KO_RETURN_IF_ERROR(MoveToNextEntry(cursor, request, walk));
  return cursor.ReadData({request.tag, request.index}, buffer);
}

Status ReadFields(PostOfficeHandle& post_office, RecordReference record,
                  std::span<FieldRequest> requests) {
  KO_ASSIGN_OR_RETURN(const auto cursor, OpenRecord(post_office, record));
  return cursor.ReadFields(requests);
}

Status GetFieldSizes(PostOfficeHandle& post_office, RecordReference record,
                     std::span<FieldRequest> requests, std::span<uint32_t> sizes) {
  if (sizes.size() != requests.size()) return Status::kBadArgument;
  KO_ASSIGN_OR_RETURN(const auto cursor, OpenRecord(post_office, record));
  return ServeEachRequest(requests, [&](FieldRequest& request, size_t i) -> Status {
    KO_RETURN_IF_ERROR(cursor.ReadField(request));
    KO_ASSIGN_OR_RETURN(sizes[i], cursor.DataSize({request.tag, request.index}));
    return Status::kOk;
  });
}

Status ReadRecordDataList(PostOfficeHandle& post_office, RecordReference record,
                          std::span<FieldRequest> requests,
                          std::span<const MutableByteView> buffers) {
  if (buffers.size() != requests.size()) return Status::kBadArgument;
  KO_ASSIGN_OR_RETURN(const auto cursor, OpenRecord(post_office, record));
  return ServeEachRequest(requests, [&](FieldRequest& request, size_t i) -> Status {
    KO_RETURN_IF_ERROR(cursor.ReadField(request));
    return cursor.ReadData({request.tag, request.index}, buffers[i]).status();
  });
}

Status WriteFields(PostOfficeHandle& post_office, RecordReference record,
                   std::span<FieldRequest> requests, std::span<const FieldData> data) {
  if (requests.empty() || record.id == 0) return Status::kBadArgument;
  KO_ASSIGN_OR_RETURN(auto cursor, OpenRecord(post_office, record));
  return cursor.WriteRecordFields(requests, data);
}

Status DeleteFields(PostOfficeHandle& post_office, RecordReference record,
                    std::span<FieldRequest> requests) {
  KO_ASSIGN_OR_RETURN(auto cursor, OpenRecord(post_office, record));
  return cursor.DeleteFields(requests);
}

Status SetRecordValue(PostOfficeHandle& post_office, RecordReference record, FieldTag tag,
                      uint32_t value) {
  Result<RecordCursor> cursor = OpenRecord(post_office, record);
  if (!cursor.ok() || !IfPresent(cursor->Entry(tag)).ok()) return Status::kRecordUnusable;
  return cursor->Set(tag, value);
}

Status SetRecordData(PostOfficeHandle& post_office, RecordReference record, FieldTag tag,
                     const FieldData& data) {
  KO_ASSIGN_OR_RETURN(auto cursor, OpenRecord(post_office, record));
  return cursor.Set(tag, data);
}

Status SetFieldsAndCommit(PostOfficeHandle& post_office, RecordReference record,
                          const FieldList& fields) {
  if (fields.empty()) return Status::kBadArgument;
  KO_ASSIGN_OR_RETURN(auto cursor, OpenRecord(post_office, record));
  if (fields.size() == 1) KO_RETURN_IF_ERROR(cursor.Entry(fields.front().tag));
  KO_RETURN_IF_ERROR(cursor.SetAll(fields));
  const bool was_committed = !cursor.is_new();
  const Status status = cursor.Commit();
  // The fields have changed, and must not reach the disk after a call that failed.
  if (status != Status::kOk && was_committed) VoidBracket(cursor.file());
  return status;
}

Status SetRecordText(PostOfficeHandle& post_office, RecordReference record, FieldTag tag,
                     std::string_view text) {
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(post_office, record.file));
  KO_ASSIGN_OR_RETURN(auto cursor, OpenRecord(post_office, record));
  KO_RETURN_IF_ERROR(cursor.Set(tag, text));
  KO_RETURN_IF_ERROR(cursor.Commit());
  return change.Commit();
}

Result<uint32_t> GetStoreFileUniqueId(PostOfficeHandle& post_office, StoreFileId file) {
  return GetRecordValue(post_office, {file, kFileRecord}, FieldTag::kUniqueId);
}

}  // namespace ko
