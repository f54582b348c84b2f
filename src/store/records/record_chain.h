// A record as one row of numbered slots, however many pieces hold them. Nothing here knows of
// indexes or of what a tag means.
#pragma once

#include <cstdint>
#include <span>

#include "platform/function_ref.h"
#include "store/records/field.h"
#include "store/status.h"

namespace ko {

class RecordCursor;
class StoreFile;

// Offers each slot after an index to `accept`, empty ones too, and answers the first that it takes;
// 33380 when it takes none.
Result<FieldEntry> FindSlot(const RecordCursor& record, EntryIndex after,
                            FunctionRef<bool(const FieldEntry&)> accept);

// Whatever the slot holds; 33380 beyond the last one.
Result<FieldEntry> ReadFieldEntry(const RecordCursor& record, EntryIndex index);

// Stores each tag and value at its index, and leaves the indexes alone; 33405 beyond the last slot.
Status WriteFieldEntries(const RecordCursor& record, std::span<const FieldEntry> entries);
inline Status WriteFieldEntry(const RecordCursor& record, const FieldEntry& entry) {
  return WriteFieldEntries(record, {&entry, 1});
}

// Adds empty slots after the last one. No entry changes its index.
Status ExtendRecord(const RecordCursor& record, uint32_t extra_slots);

Result<uint32_t> CountRecordSlots(const RecordCursor& record);

// Adds to an entry of the file's header record, and answers the sum.
Result<uint32_t> AddToHeaderCounter(StoreFile& file, FieldTag tag, uint32_t delta);

}  // namespace ko
