// The fields of a store record as handles see them. `RecordCursor` does the plain reads and writes,
// and tells an absent field from a failure (`NumberOr`, `IfPresent`). These add what handles have
// in common: a few fields read as 0 or empty when they are absent, `FieldTag::kRecordFlags` stands
// for the flags word, and UTF-16 is a text like any other.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/api_error.h"
#include "store/records/record_cursor.h"
#include "store/records/store_change.h"

namespace ko {

// Whether the field reads as 0, or as the empty text, in a record that lacks it.
bool HasFieldDefault(FieldTag tag);

ApiResult<uint32_t> ReadNumberField(const RecordCursor& record, FieldTag tag);
// Without the final terminator, in the session's code page or as the bytes of UTF-16.
ApiResult<std::string> ReadTextField(const RecordCursor& record, FieldSelector field);
// The same after `prefix`, which is ASCII. An empty text gets none.
ApiResult<std::string> ReadPrefixedString(const RecordCursor& record, FieldTag tag,
                                          std::string_view prefix);
// In bytes, with the terminator; 0 for an absent field that has a default.
ApiResult<uint32_t> GetFieldSize(const RecordCursor& record, FieldSelector field);

// For a record that is read once.
ApiResult<uint32_t> ReadRecordNumber(PostOfficeHandle& post_office, RecordReference record,
                                     FieldTag tag);

// The changes need the file's lock, and a commit of the record afterwards.

ApiError WriteNumberField(RecordCursor& record, FieldTag tag, uint32_t value);
// Takes what `ReadTextField` gives.
ApiError WriteTextField(RecordCursor& record, FieldSelector field, std::string_view text);
// Answers the sum. An absent field is created only if it has a default.
ApiResult<uint32_t> AddToNumberField(RecordCursor& record, FieldTag tag, int32_t delta);
// A field that is not there is no failure.
ApiError DeleteField(RecordCursor& record, FieldSelector field);
// When the source lacks a field that has a default, nothing is written and that is no failure.
ApiError CopyField(RecordCursor& target, FieldTag target_tag, const RecordCursor& source,
                   FieldTag source_tag);

// Draws on the counter of the file's record ids.
ApiResult<uint32_t> NextChangeNumber(PostOfficeHandle& post_office, StoreFileId file);
ApiError StampChangeNumber(RecordCursor& record);

// Locks the record's file, calls `ApiError change(RecordCursor&)`, and commits both. After any
// failure the file is as it was.
template <typename Change>
ApiError ChangeRecord(PostOfficeHandle& post_office, RecordReference reference, Change change) {
  KO_ASSIGN_OR_RETURN(auto bracket, StoreChange::Begin(post_office, reference.file));
  KO_ASSIGN_OR_RETURN(auto record, OpenRecord(post_office, reference));
  KO_RETURN_IF_ERROR(change(record));
  KO_RETURN_IF_ERROR(record.Commit());
  return MapStatusToApiError(bracket.Commit());
}

// May `moved` go beneath the record `start` of the same file? Answers `kLoop` when following `link`
// from there leads to it, or round in a circle.
ApiError CheckNotAncestor(PostOfficeHandle& post_office, RecordReference moved, RecordId start,
                          FieldTag link);

}  // namespace ko
