/*
 * Reads, writes and copies single fields of store records, turning store statuses into API errors.
 * The readers share one rule, TakesDefault, which decides when an absent field counts as 0 or
 * empty instead of a failure. Number access sends kRecordFlags to the record's flags word. The
 * writers change only the cursor they are given, so the caller holds the file's lock and commits
 * the record; NextChangeNumber alone commits a record itself, the file's header.
 */
#include "core/lists/record_fields.h"

#include <algorithm>
#include <array>
#include <set>

#include "core/values/code_page_text.h"
#include "store/records/attribute_definition.h"

namespace ko {
namespace {

// A tag in this list also changes the writers: AddToNumberField can create the field from 0, and
// CopyField passes over a source that lacks it.
constexpr std::array kFieldsWithDefaults = {
    FieldTag::kMailbox,
    FieldTag::kPublicEntry,
    FieldTag::kAddressLink,
    FieldTag::kLocation,
    FieldTag::kComments,
    FieldTag::kAddressText,
    FieldTag::kExchangeSetting2,
    FieldTag::kExchangeSetting7,
    FieldTag::kExchangeSetting8,
    FieldTag::kExchangeSetting9,
    FieldTag::kExchangeSetting11,
    FieldTag::kExchangeSetting12,
    FieldTag::kExchangeSetting13,
    FieldTag::kExchangeSetting14,
    FieldTag::kSubtreeCount,
    FieldTag::kSubtreeSize,
    FieldTag::kSubtreeUnreadCount,
    FieldTag::kSubtreeUnreadSize,
    FieldTag::kOriginSequenceNumber,
};

// An entry that is asked for by its index must be there.
bool TakesDefault(FieldSelector field, Status read) {
  // Only absence is excused; any other failure reaches the caller. A missing kComments asked for
  // by its tag reads as empty, but asked for by an index it fails.
  return read == Status::kFieldAbsent && field.index == kNoEntryIndex && HasFieldDefault(field.tag);
}

}  // namespace

bool HasFieldDefault(FieldTag tag) {
  return std::find(kFieldsWithDefaults.begin(), kFieldsWithDefaults.end(), tag) !=
         kFieldsWithDefaults.end();
}

ApiResult<uint32_t> ReadNumberField(const RecordCursor& record, FieldTag tag) {
  if (tag == FieldTag::kRecordFlags) return record.flags();
  const Result<uint32_t> number = record.Number(tag);
  if (TakesDefault(tag, number.status())) return 0U;
  KO_RETURN_IF_ERROR(number);
  return *number;
}

ApiResult<std::string> ReadTextField(const RecordCursor& record, FieldSelector field) {
  const Result<Bytes> data = record.Data(field);
  if (TakesDefault(field, data.status())) return std::string();
  KO_RETURN_IF_ERROR(data);
  std::string_view text = AsText(*data);
  // Terminating an empty text yields the bare terminator of the field's code page, which is two
  // zero bytes for UTF-16. One is removed at most, and a text stored without any is returned
  // whole.
  const std::string terminator = WithTerminator({}, CodePageOfField(field.tag));
  if (text.ends_with(terminator)) text.remove_suffix(terminator.size());
  return std::string(text);
}

ApiResult<std::string> ReadPrefixedString(const RecordCursor& record, FieldTag tag,
                                          std::string_view prefix) {
  KO_ASSIGN_OR_RETURN(const std::string text, ReadTextField(record, tag));
  if (text.empty()) return text;
  std::string prefixed;
  // The prefix is converted letter by letter to the field's own code page, so that "A:" takes four
  // bytes before a UTF-16 text. Joining the plain bytes would garble it.
  for (const uint8_t letter : AsBytes(prefix)) prefixed += TextOfChar(letter, CodePageOfField(tag));
  return prefixed + text;
}

ApiResult<uint32_t> GetFieldSize(const RecordCursor& record, FieldSelector field) {
  if (field.tag == FieldTag::kRecordFlags) return uint32_t{sizeof(uint32_t)};
  // The stored size counts the terminator: "abc" in a single-byte code page is 4 here, while
  // ReadTextField returns 3 bytes.
  const Result<uint32_t> size = record.DataSize(field);
  if (TakesDefault(field, size.status())) return 0U;
  KO_RETURN_IF_ERROR(size);
  return *size;
}

ApiResult<uint32_t> ReadRecordNumber(PostOfficeHandle& post_office, RecordReference record,
                                     FieldTag tag) {
  KO_ASSIGN_OR_RETURN(const RecordCursor cursor, OpenRecord(post_office, record));
  return ReadNumberField(cursor, tag);
}

ApiError WriteNumberField(RecordCursor& record, FieldTag tag, uint32_t value) {
  return MapStatusToApiError(tag == FieldTag::kRecordFlags ? record.SetUserFlags(value)
                                                           : record.Set(tag, value));
}

ApiError WriteTextField(RecordCursor& record, FieldSelector field, std::string_view text) {
  // The terminator is added whatever the text holds, so a text passed with its own would keep one
  // when read back. An empty text is stored as a lone terminator and no longer has size 0.
  const std::string stored = WithTerminator(text, CodePageOfField(field.tag));
  return MapStatusToApiError(record.Set(field, AsBytes(stored)));
}

ApiResult<uint32_t> AddToNumberField(RecordCursor& record, FieldTag tag, int32_t delta) {
  if (tag == FieldTag::kRecordFlags) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(const uint32_t before, ReadNumberField(record, tag));
  // A negative delta works through unsigned wrap-around: 5 and -2 give 5 + 4294967294, which is 3
  // modulo 2^32. Nothing stops at 0 or at the maximum, so the caller keeps the sum in range.
  const uint32_t sum = before + static_cast<uint32_t>(delta);
  KO_RETURN_IF_ERROR(record.Set(tag, sum));
  return sum;
}

ApiError DeleteField(RecordCursor& record, FieldSelector field) {
  if (field.tag == FieldTag::kRecordFlags) return ApiError::kFailed;
  // IfPresent turns absence into an empty optional, which ends as success below, while a real read
  // failure still returns here.
  KO_ASSIGN_OR_RETURN(const auto entry, IfPresent(record.Entry(field)));
  return entry ? MapStatusToApiError(record.Remove(*entry)) : ApiError::kOk;
}

ApiError CopyField(RecordCursor& target, FieldTag target_tag, const RecordCursor& source,
                   FieldTag source_tag) {
  KO_ASSIGN_OR_RETURN(const AttributeDefinition definition,
                      GetAttributeDefinition(source.post_office(), source_tag));
  const Result<Bytes> data = source.Data(source_tag);
  // The target stays as it is: a 7 already in its field remains 7 and is not reset to 0.
  if (TakesDefault(source_tag, data.status())) return ApiError::kOk;
  KO_RETURN_IF_ERROR(data);
  // The source tag's definition decides whether the bytes are a number held inline or a block of
  // data. The target tag must therefore be of the same kind.
  const FieldData value = definition.is_inline() ? FieldData(LoadU32(*data)) : FieldData(*data);
  return MapStatusToApiError(target.Set(target_tag, value));
}

ApiResult<uint32_t> NextChangeNumber(PostOfficeHandle& post_office, StoreFileId file) {
  KO_ASSIGN_OR_RETURN(auto header, OpenRecord(post_office, {file, kHeaderRecord}));
  // With the counter at 41, 42 is stored and returned. New record ids and change numbers share
  // this counter, so each draw moves both on. The counter has no default, and a header without it
  // is a failure.
  KO_ASSIGN_OR_RETURN(const uint32_t number, AddToNumberField(header, FieldTag::kLastRecordId, 1));
  KO_RETURN_IF_ERROR(header.Commit());
  return number;
}

ApiError StampChangeNumber(RecordCursor& record) {
  // The header is committed by this call, but the stamped record is not; that is left to the
  // caller.
  KO_ASSIGN_OR_RETURN(const uint32_t number,
                      NextChangeNumber(record.post_office(), record.reference().file));
  return WriteNumberField(record, FieldTag::kChangeNumber, number);
}

ApiError CheckNotAncestor(PostOfficeHandle& post_office, RecordReference moved, RecordId start,
                          FieldTag link) {
  // Starting with `moved` in the set lets one test catch both cases. For `moved` 5 and start 9,
  // the chain 9, 7, 5 fails at 5, and the chain 9, 7, 9 fails at the second 9. A start equal to
  // `moved` fails at once.
  std::set<RecordId> met = {moved.id};
  for (RecordId id = start; id != 0;) {
    if (!met.insert(id).second) return ApiError::kLoop;
    KO_ASSIGN_OR_RETURN(const RecordCursor record, OpenRecord(post_office, {moved.file, id}));
    // A record without the link reads as 0, which ends the walk at the top. A start of 0 passes
    // without opening any record.
    KO_ASSIGN_OR_RETURN(id, record.NumberOr(link, 0));
  }
  return ApiError::kOk;
}

}  // namespace ko
