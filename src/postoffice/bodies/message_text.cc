#include "postoffice/bodies/message_text.h"

#include <algorithm>
#include <array>

#include "postoffice/bodies/message_records.h"
#include "postoffice/post_office.h"
#include "store/pages/page_layout.h"
#include "store/post_office_handle.h"
#include "store/records/containers.h"

namespace ko {
namespace {

// The head, and at least two bytes of padding.
constexpr uint32_t kRangeOverhead = 8;
constexpr int kTextAttempts = 10;

bool IsLoadedFor(const MessageTextCursor& cursor, MessageNumber number) {
  return cursor.number == number && cursor.range_length != 0;
}

Status LoadTextCursor(PostOffice& post_office, MessageNumber number, MessageTextCursor& cursor) {
  KO_ASSIGN_OR_RETURN(const auto record, FindMessageRecord(post_office, number));
  return LoadTextCursor(record, cursor);
}

// Repeats a step, each time with a fresh view of the message index, while it meets a message that
// this handle does not know yet or a page that has gone to another.
template <typename Step>
Status RetryWhileStale(PostOffice& post_office, Step step) {
  for (int attempt = 0; attempt < kTextAttempts; ++attempt) {
    const Status status = step(attempt);
    if (status != Status::kKeyNotFound && status != Status::kStaleData) return status;
    KO_RETURN_IF_ERROR(RefreshOpenStoreFile(post_office.store(), kMessageIndexFile));
  }
  return Status::kTextKeptChanging;
}

// How much text the range can hold. Its numbers come from a file.
Result<uint32_t> TextCapacity(const MessageTextCursor& cursor) {
  if (cursor.range_length < kRangeOverhead) return Status::kBeyondText;
  if (!FitsWithin(cursor.range_offset, cursor.range_length, kLogicalSpaceSize)) {
    return Status::kBeyondEnd;
  }
  return cursor.range_length - kRangeOverhead;
}

Result<StoreFile*> FindTextFile(PostOffice& post_office, const MessageTextCursor& cursor) {
  KO_RETURN_IF_ERROR(CheckPostOfficeHandle(post_office.store()));
  if (!cursor.text_file.is_message_text()) return Status::kFileNotOpen;
  return FindOpenStoreFile(post_office.store(), cursor.text_file);
}

// Data that starts the text goes after the range's head, and data that ends it before zeros to the
// end of the last page.
bool NeedsFrame(const MessageTextCursor& cursor, uint32_t offset, size_t size) {
  return offset == 0 || offset + size == cursor.text_length;
}

// The data in its frame. Written as one, no page is written twice.
Result<Bytes> FramedText(const MessageTextCursor& cursor, uint32_t offset, ByteView data) {
  Bytes framed;
  ByteWriter writer(framed);
  if (offset == 0) writer.U16(static_cast<uint16_t>(cursor.text_kind)).U32(cursor.range_offset);
  writer.Append(data);
  if (offset + data.size() == cursor.text_length) {
    KO_ASSIGN_OR_RETURN(const uint32_t padded_length, RangeLengthFor(cursor.text_length));
    writer.Padded(
        {}, std::min(padded_length, cursor.range_length) - kTextHeadSize - cursor.text_length);
  }
  return framed;
}

}  // namespace

Status LoadTextCursor(const RecordCursor& message, MessageTextCursor& cursor,
                      std::span<const FieldTag> more, std::span<uint32_t> more_values) {
  constexpr std::array kTags = {FieldTag::kMessageNumber, FieldTag::kTextKind, FieldTag::kTextFile,
                                FieldTag::kRangeOffset, FieldTag::kRangeLength};
  constexpr size_t kMostMore = 8;
  if (more.size() > kMostMore || more_values.size() < more.size()) return Status::kBadArgument;
  std::array<FieldTag, kTags.size() + kMostMore> tags{};
  std::ranges::copy(more, std::ranges::copy(kTags, tags.begin()).out);
  std::array<uint32_t, tags.size()> values{};
  const size_t count = kTags.size() + more.size();
  KO_RETURN_IF_ERROR(
      message.FirstNumbers(std::span(tags).first(count), std::span(values).first(count)));
  cursor.number = values[0];
  cursor.text_kind = values[1];
  cursor.text_file = StoreFileId(values[2]);
  cursor.range_offset = values[3];
  cursor.range_length = values[4];
  std::ranges::copy(std::span(values).subspan(kTags.size(), more.size()), more_values.begin());
  return Status::kOk;
}

Result<uint32_t> RangeLengthFor(uint32_t text_length) {
  if (!FitsWithin(kRangeOverhead, text_length, kLogicalSpaceSize)) return Status::kBeyondEnd;
  return PagesFor(text_length + kRangeOverhead) * kPageBodySize;
}

Result<size_t> ReadMessageText(PostOffice& post_office, MessageNumber number,
                               MessageTextCursor& cursor, uint32_t offset, MutableByteView buffer) {
  size_t count = 0;
  KO_RETURN_IF_ERROR(RetryWhileStale(post_office, [&](int attempt) -> Status {
    // A message keeps its range for as long as it lives, and a page that has gone to another
    // says so: a cursor that is loaded needs no look-up again.
    if (attempt > 0 || !IsLoadedFor(cursor, number)) {
      KO_RETURN_IF_ERROR(LoadTextCursor(post_office, number, cursor));
    }
    KO_ASSIGN_OR_RETURN(StoreFile* const file, FindTextFile(post_office, cursor));
    KO_ASSIGN_OR_RETURN(const uint32_t capacity, TextCapacity(cursor));
    if (offset > capacity) return Status::kBeyondText;
    count = std::min<size_t>(buffer.size(), capacity - offset);
    return ReadTextStream(*file, number, cursor.range_offset + kTextHeadSize + offset,
                          buffer.first(count));
  }));
  return count;
}

Result<size_t> WriteMessageText(PostOffice& post_office, MessageNumber number,
                                MessageTextCursor& cursor, uint32_t offset, ByteView data) {
  if (!IsLoadedFor(cursor, number)) {
    KO_RETURN_IF_ERROR(RetryWhileStale(
        post_office, [&](int /*attempt*/) { return LoadTextCursor(post_office, number, cursor); }));
  }
  KO_ASSIGN_OR_RETURN(StoreFile* const file, FindTextFile(post_office, cursor));
  KO_ASSIGN_OR_RETURN(const uint32_t capacity, TextCapacity(cursor));
  if (offset >= cursor.text_length) return Status::kBeyondText;
  data = data.first(std::min<size_t>(data.size(), cursor.text_length - offset));
  if (!FitsWithin(offset, data.size(), capacity)) return Status::kBeyondText;

  const uint32_t start = cursor.range_offset + (offset == 0 ? 0 : kTextHeadSize + offset);
  if (NeedsFrame(cursor, offset, data.size())) {
    KO_ASSIGN_OR_RETURN(const Bytes framed, FramedText(cursor, offset, data));
    KO_RETURN_IF_ERROR(WriteTextStream(*file, number, start, framed));
  } else {
    KO_RETURN_IF_ERROR(WriteTextStream(*file, number, start, data));
  }
  return data.size();
}

Result<TextAccess> BeginMessageTextAccess(PostOffice& post_office,
                                          const MessageTextCursor& cursor) {
  KO_ASSIGN_OR_RETURN(StoreFile* const file, FindTextFile(post_office, cursor));
  return BeginTextAccess(*file);
}

}  // namespace ko
