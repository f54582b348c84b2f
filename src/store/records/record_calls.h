// Single steps on a record that the caller has not opened. Each opens it and does what the
// `RecordCursor` operation of like name does; for more than one step, open the record once instead.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/records/record_cursor.h"

namespace ko {

Status CommitRecord(PostOfficeHandle& post_office, RecordReference record);
Status DeleteRecord(PostOfficeHandle& post_office, RecordReference record);

Result<RecordType> GetRecordType(PostOfficeHandle& post_office, RecordReference record);
Result<uint32_t> GetRecordFlags(PostOfficeHandle& post_office, RecordReference record);
Status SetRecordUserFlags(PostOfficeHandle& post_office, RecordReference record, uint32_t flags);
Status ChangeRecordFlags(PostOfficeHandle& post_office, RecordReference record, uint32_t bits,
                         FlagChange change);

Result<uint32_t> GetRecordValue(PostOfficeHandle& post_office, RecordReference record,
                                FieldTag tag);
Result<std::string> GetRecordText(PostOfficeHandle& post_office, RecordReference record,
                                  FieldTag tag);
Result<size_t> ReadRecordData(PostOfficeHandle& post_office, RecordReference record,
                              FieldSelector field, MutableByteView buffer);
Result<uint32_t> CountFieldsWithTag(PostOfficeHandle& post_office, RecordReference record,
                                    FieldTag tag);
Result<uint32_t> CountHolders(PostOfficeHandle& post_office, RecordReference record);

// Walks a record: moves `request` on to the next entry after its index, and answers 33380 at the
// end. The second form also reads that entry's data.
enum class FieldWalk : uint8_t { kSameTag, kEveryTag };
Status ReadField(PostOfficeHandle& post_office, RecordReference record, FieldRequest& request,
                 FieldWalk walk);
Result<size_t> ReadNextRecordData(PostOfficeHandle& post_office, RecordReference record,
                                  FieldRequest& request, FieldWalk walk, MutableByteView buffer);

// These answer every request, and then 0, the failure of a lone request, or 33460. Sizes and
// buffers stand beside their requests.
Status ReadFields(PostOfficeHandle& post_office, RecordReference record,
                  std::span<FieldRequest> requests);
Status GetFieldSizes(PostOfficeHandle& post_office, RecordReference record,
                     std::span<FieldRequest> requests, std::span<uint32_t> sizes);
Status ReadRecordDataList(PostOfficeHandle& post_office, RecordReference record,
                          std::span<FieldRequest> requests,
                          std::span<const MutableByteView> buffers);

Status WriteFields(PostOfficeHandle& post_office, RecordReference record,
                   std::span<FieldRequest> requests, std::span<const FieldData> data);
Status DeleteFields(PostOfficeHandle& post_office, RecordReference record,
                    std::span<FieldRequest> requests);

// Rewrite the tag's first entry or add one, and do not commit. The first answers 33412 when the
// record cannot be read.
Status SetRecordValue(PostOfficeHandle& post_office, RecordReference record, FieldTag tag,
                      uint32_t value);
Status SetRecordData(PostOfficeHandle& post_office, RecordReference record, FieldTag tag,
                     const FieldData& data);

// Sets the fields and commits the record. A lone field must be there already (33380).
Status SetFieldsAndCommit(PostOfficeHandle& post_office, RecordReference record,
                          const FieldList& fields);

// Sets one text in a bracket of its own.
Status SetRecordText(PostOfficeHandle& post_office, RecordReference record, FieldTag tag,
                     std::string_view text);

// The unique id that was stamped into an open store file when it was made.
Result<uint32_t> GetStoreFileUniqueId(PostOfficeHandle& post_office, StoreFileId file);

}  // namespace ko
