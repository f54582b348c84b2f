// Parses the input as a header record. One that is accepted must come out as it went in, and must
// still be sound after the changes that readers and senders make to it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "messages/header/blind_recipients.h"
#include "messages/header/item_entry.h"
#include "messages/header/stored_header.h"

namespace ko::test {
namespace {

void RequireOfHeader(bool holds) {
  if (!holds) std::abort();
}

// Lengths that agree with the input are too rare to be found by chance.
Bytes WithLengthsThatFit(ByteView input) {
  HeaderFixedPart fixed = HeaderFixedPart::Parse(input);
  const size_t fields_size = input.size() - kFixedPartSize;
  fixed.header_part_length =
      static_cast<uint16_t>(kFixedPartSize + fixed.header_part_length % (fields_size + 1));
  fixed.total_length =
      static_cast<uint32_t>(fixed.recipient_block_offset + input.size() - fixed.header_part_length);
  Bytes bytes = ToBytes(input);
  CopyBytes(fixed.Serialize(), bytes);
  return bytes;
}

void ExerciseHeader(ByteView bytes) {
  ApiResult<RecordBuffer> record = ParseRecord(bytes);
  if (!record.ok()) return;
  RequireOfHeader(std::ranges::equal(record->Serialize(), bytes));
  if (const TaggedField* entry = record->FindField(FieldType::kItemEntry)) {
    RequireOfHeader(ItemEntry::Parse(*entry).Data() == entry->data);
  }

  BlankAllBlindRecipients(*record);
  RequireOfHeader(record->FindField(kBlindTypes) == nullptr && IsOk(CheckStorable(*record)));

  record->DeleteGroup(record->FindFieldId(kUnmarkedTypes));
  IgnoreFailure(record->ReplaceFields(record->FindFieldId(FieldType::kSender), FieldType::kSubject,
                                      TextData(FieldType::kSubject, "Changed")));
  RequireOfHeader(record->Serialize().size() == record->Length());
  if (IsOk(LayOutRecord(*record, 0))) RequireOfHeader(record->fixed().IsValid());
}

}  // namespace
}  // namespace ko::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ko::ByteView input(data, size);
  ko::test::ExerciseHeader(input);
  if (size >= ko::kFixedPartSize) ko::test::ExerciseHeader(ko::test::WithLengthsThatFit(input));
  return 0;
}
