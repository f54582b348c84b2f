#include "messages/header/message_source.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/lists/message_entry.h"
#include "core/session/session.h"
#include "core/streams/blob_stream.h"
#include "core/streams/file_stream.h"
#include "postoffice/bodies/message_records.h"
#include "store/indexes/index_search.h"
#include "store/pages/page_layout.h"
#include "store/records/containers.h"
#include "store/records/store_change.h"

namespace ko {
namespace {

// The key under which the other forms of a message's text are listed as its dependents.
constexpr uint32_t kOtherFormsKey = 1;

// Also makes `text` ready to read the message's text, so that the record is looked up once.
Result<MessageFacts> ReadMessageFacts(PostOffice& post_office, MessageNumber number,
                                      MessageTextCursor* text = nullptr) {
  KO_ASSIGN_OR_RETURN(const auto record, FindMessageRecord(post_office, number));
  constexpr std::array kTags = {FieldTag::kTextKind, FieldTag::kMessageUniqueId,
                                FieldTag::kUniqueId};
  std::array<uint32_t, kTags.size()> values{};
  KO_RETURN_IF_ERROR(text != nullptr ? LoadTextCursor(record, *text, kTags, values)
                                     : record.FirstNumbers(kTags, values));
  return MessageFacts{.record = record.id(),
                      .text_kind = values[0],
                      .unique_id = values[1],
                      .origin_post_office = values[2]};
}

// The mailbox that names a message can be newer than this session's view of the message index.
// The header is read through the session's text stream, whose cursor this loads.
Result<MessageFacts> LookUpMessageFacts(Session& session, MessageNumber number) {
  MessageTextCursor& text = session.TextStream().TextCursor();
  const Result<MessageFacts> facts = ReadMessageFacts(session.GetPostOffice(), number, &text);
  if (facts.ok()) return facts;
  KO_RETURN_IF_ERROR(RefreshOpenStoreFile(session.GetPostOfficeHandle(), kMessageIndexFile));
  return ReadMessageFacts(session.GetPostOffice(), number, &text);
}

ApiResult<MessageSource> FindReadableForm(Session& session, MessageNumber number,
                                          const MessageFacts& facts) {
  PostOfficeHandle& store = session.GetPostOfficeHandle();
  KO_ASSIGN_OR_RETURN(
      const auto forms,
      CollectRecords(store, {kMessageIndexFile, kDependentsByMessage},
                     KeyStartsWith({facts.origin_post_office, facts.unique_id, kOtherFormsKey})));
  for (const RecordReference reference : forms) {
    KO_ASSIGN_OR_RETURN(const auto form, OpenRecord(store, reference));
    KO_ASSIGN_OR_RETURN(const uint32_t text_kind, form.NumberOr(FieldTag::kTextKind, 0));
    if ((text_kind & kOwnTextKind) == 0) continue;
    KO_ASSIGN_OR_RETURN(const uint32_t successor, form.Number(FieldTag::kMessageNumber));
    KO_ASSIGN_OR_RETURN(const uint32_t unique_id, form.Number(FieldTag::kMessageUniqueId));
    return MessageSource(session, successor, unique_id);
  }
  // This hands the message to the post office. The reader cannot have it now either way.
  IgnoreFailure(PostMessageToBoard(session, session.UserEntryId(), number));
  return ApiError::kMessageMoved;
}

// Adds to `bytes` what the stream holds from `offset`, which is less than `size` where it ends.
ApiError ReadUpTo(StreamBase& stream, uint32_t selector, uint64_t offset, size_t size,
                  Bytes& bytes) {
  KO_RETURN_IF_ERROR(stream.Seek(selector, static_cast<int64_t>(offset), SeekOrigin::kStart));
  const size_t kept = bytes.size();
  bytes.resize(kept + size);
  const Transfer read = stream.Read(MutableByteView(bytes).subspan(kept));
  bytes.resize(kept + (read.error == ApiError::kOk ? read.count : 0));
  return read.error;
}

// Every read of a text costs a page from the server, and most header parts lie within the first.
// The window grows from where it ends, where the text stream still holds the page, and its first
// bytes are read so that most header parts fit: the stream deciphers only as far as it is read.
class WindowedRunReader {
 public:
  WindowedRunReader(StreamBase& stream, uint32_t selector, uint32_t start)
      : stream_(&stream), selector_(selector), start_(start) {}

  ApiResult<Bytes> operator()(uint32_t offset, size_t size) {
    if (offset < window_offset_ || offset - window_offset_ > window_.size()) {
      window_offset_ = offset;
      window_.clear();
    }
    const uint64_t window_end = window_offset_ + window_.size();
    const uint64_t wanted_end =
        std::max<uint64_t>(uint64_t{offset} + size, window_offset_ == 0 ? kFirstWindowSize : 0);
    if (wanted_end > window_end) {
      // No more than `size`, or the first window: the offset lies within the window.
      const auto more_size = static_cast<size_t>(wanted_end - window_end);
      KO_RETURN_IF_ERROR(ReadUpTo(*stream_, selector_, start_ + window_end, more_size, window_));
    }
    if (!FitsWithin(offset - window_offset_, size, window_.size())) return ApiError::kBadHeader;
    Bytes run = ToBytes(ByteView(window_).subspan(offset - window_offset_, size));
    TransformBlocksIn(run);
    return run;
  }

 private:
  static constexpr size_t kFirstWindowSize = 256;
  static_assert(kFirstWindowSize <= kPageBodySize - kTextHeadSize, "within the first page");

  StreamBase* stream_;
  uint32_t selector_;
  uint64_t start_;
  Bytes window_;
  uint32_t window_offset_ = 0;
};

// The bytes of a run change places in storage, so the one to write is the one that differs.
size_t MapStoredOffset(size_t run_size, size_t offset) {
  Bytes run(run_size);
  run[offset] = 1;
  TransformBlocksOut(run);
  return static_cast<size_t>(std::ranges::find(run, 1) - run.begin());
}

}  // namespace

MessageSource::MessageSource(Session& session, MessageNumber number, uint32_t expected_unique_id)
    : session_(&session), selector_(number), expected_unique_id_(expected_unique_id) {}

MessageSource::MessageSource(std::shared_ptr<FileStream> archive, uint32_t offset)
    : session_(&archive->session()), archive_(std::move(archive)), selector_(offset) {}

ApiResult<MessageFacts> MessageSource::FindMessage() {
  if (!IsMessageTextStream()) return ApiError::kFailed;
  if (!facts_) {
    KO_ASSIGN_OR_RETURN(facts_, LookUpMessageFacts(*session_, selector_));
  }
  return *facts_;
}

ApiError MessageSource::FollowMovedMessage() {
  if (!IsMessageTextStream()) return ApiError::kOk;
  const Result<MessageFacts> facts = facts_ ? *facts_ : LookUpMessageFacts(*session_, selector_);
  if (facts.status() == Status::kKeyNotFound) return ApiError::kBadHeader;
  KO_RETURN_IF_ERROR(facts);
  facts_ = *facts;
  if (!IsExpected(facts->unique_id)) return ApiError::kBadHeader;
  if ((facts->text_kind & kOwnTextKind) != 0) return ApiError::kOk;
  KO_ASSIGN_OR_RETURN(*this, FindReadableForm(*session_, selector_, *facts));
  return ApiError::kOk;
}

RunReader MessageSource::Reader(uint32_t start) const {
  if (archive_ != nullptr) return WindowedRunReader(*archive_, selector_, start);
  return WindowedRunReader(session_->TextStream(), selector_, start);
}

ApiResult<std::unique_ptr<StreamBase>> MessageSource::OpenDataStream() const {
  std::unique_ptr<StreamBase> stream;
  if (archive_ != nullptr) {
    stream = std::make_unique<FileStream>(*session_, archive_->Path());
  } else {
    stream = std::make_unique<BlobStream>(*session_);
  }
  KO_RETURN_IF_ERROR(stream->Open(kOpenSharedRead));
  return stream;
}

// The text file has no lock. That of the message index keeps two writers of one page apart, and
// keeps the range from going to another message meanwhile.
ApiError MessageSource::ExchangeByte(const RunByte& byte, uint8_t expected, uint8_t value) const {
  KO_ASSIGN_OR_RETURN(auto lock,
                      StoreChange::Begin(session_->GetPostOfficeHandle(), kMessageIndexFile));
  KO_ASSIGN_OR_RETURN(const auto facts, ReadMessageFacts(session_->GetPostOffice(), selector_));
  if (!IsExpected(facts.unique_id)) return ApiError::kFailed;

  BlobStream text(*session_);
  const uint64_t offset = uint64_t{byte.run_start} + MapStoredOffset(byte.run_size, byte.offset);
  Bytes held;
  KO_RETURN_IF_ERROR(ReadUpTo(text, selector_, offset, 1, held));
  if (held != Bytes{expected}) return ApiError::kFailed;

  text.Attach(byte.run_start + byte.run_size);
  KO_RETURN_IF_ERROR(text.Seek(selector_, static_cast<int64_t>(offset), SeekOrigin::kStart));
  KO_RETURN_IF_ERROR(text.BeginAccess());
  KO_RETURN_IF_ERROR(text.Write(Bytes{value}));
  KO_RETURN_IF_ERROR(text.EndAccess());
  return MapStatusToApiError(lock.Commit());
}

}  // namespace ko
