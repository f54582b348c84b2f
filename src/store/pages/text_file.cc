#include "store/pages/text_file.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>

#include "platform/file_names.h"
#include "platform/path.h"
#include "store/io/file_lock.h"
#include "store/io/io_handle.h"
#include "store/io/store_file.h"
#include "store/pages/file_pages.h"
#include "store/pages/page_layout.h"
#include "store/pages/page_transfer.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

// Enough for the cost of a transfer not to count, and few enough to stay in the processor's cache.
constexpr uint32_t kMaxTextRunPages = 1024;

// How many pages one transfer moves, of those that hold `length` bytes from `offset`.
size_t TextRunPages(uint32_t offset, size_t length) {
  return std::min(PagesFor(PositionInBody(offset) + static_cast<uint32_t>(length)),
                  kMaxTextRunPages);
}

MutableByteView PageOfRun(MutableByteView run, size_t index) {
  return run.subspan(index * kPageSize, kPageSize);
}

// The body of a page from a logical offset on.
MutableByteView BodyFrom(MutableByteView page, uint32_t offset) {
  return page.subspan(kPageBodyOffset + PositionInBody(offset));
}

bool IsOwnedBy(ByteView page, uint32_t owner) { return LoadU32(page, kPageOwnerOffset) == owner; }

// A place in the text file, and the caller's bytes that are still to move from there on.
template <typename View>
struct TextTransfer {
  void Advance(size_t count) {
    offset += static_cast<uint32_t>(count);
    text = text.subspan(count);
  }

  uint32_t offset;
  View text;
};

bool AreOwnedBy(ByteView run, uint32_t owner) {
  for (size_t at = 0; at < run.size(); at += kPageSize) {
    if (!IsOwnedBy(run.subspan(at, kPageSize), owner)) return false;
  }
  return true;
}

// A walk through the messages of a folder reads the first page of each, a few pages after the one
// before. A read that follows the last one this closely reads so many pages in one transfer, since
// on a file server each transfer is a round trip. Most of them are never deciphered.
constexpr uint32_t kTextAheadPages = 32;

bool FollowsLastRead(const FilePages& pages, uint32_t first_number, size_t page_count) {
  return page_count < kTextAheadPages && first_number > pages.text_read_start &&
         first_number - pages.text_read_start < 2 * kTextAheadPages;
}

// Copies the run, as stored, from the pages read ahead, if they hold it and are still as new as
// the handle's view of the other files.
bool TakeReadAhead(StoreFile& file, uint32_t first_number, MutableByteView run) {
  FilePages& pages = file.pages();
  if (pages.text_ahead.stamp != file.post_office().view_changes()) pages.text_ahead.Forget();
  const size_t page_count = run.size() / kPageSize;
  if (!pages.text_ahead.Holds(first_number, page_count)) return false;
  CopyBytes(pages.text_ahead.Pages(first_number, page_count), run);
  return true;
}

// Reads the run as stored, and answers how many of its bytes the file had; the others read as
// zeros.
Result<size_t> ReadRunFromFile(StoreFile& file, uint32_t first_number, MutableByteView run) {
  FilePages& pages = file.pages();
  const size_t page_count = run.size() / kPageSize;
  const bool follows = FollowsLastRead(pages, first_number, page_count);
  pages.text_read_start = first_number;
  if (!follows) {
    KO_ASSIGN_OR_RETURN(const size_t whole, ReadSealedTextPages(file, first_number, run));
    return whole * kPageSize;
  }

  PagesAhead& ahead = pages.text_ahead;
  const MutableByteView room =
      ahead.Refill(first_number, std::min(kTextAheadPages, kLastPageNumber - first_number + 1));
  KO_ASSIGN_OR_RETURN(const size_t whole, ReadSealedTextPages(file, first_number, room));
  ahead.held = whole * kPageSize;
  ahead.stamp = file.post_office().view_changes();

  const size_t held = CopyBytes(room.first(ahead.held), run);
  std::fill(run.begin() + static_cast<std::ptrdiff_t>(held), run.end(), 0);
  return held;
}

// A read needs only the front of its last page deciphered: the head, and the body up to where the
// read stops, in whole blocks of the cipher. The rest waits until a read that goes on needs it.
size_t PlainSizeOfRun(uint32_t first_number, size_t page_count, uint32_t end_offset) {
  const uint32_t last_body_start =
      (first_number + static_cast<uint32_t>(page_count) - 1) * kPageBodySize;
  const size_t in_last = kPageBodyOffset + (end_offset - last_body_start);
  const size_t blocks = (in_last + kCipherBlockSize - 1) / kCipherBlockSize;
  return (page_count - 1) * kPageSize + blocks * kCipherBlockSize;
}

void DecipherFront(const StoreFile& file, uint32_t first_number, MutableByteView run, size_t size) {
  DecryptBuffer(file.cipher(), run.first(std::min(size, run.size())),
                FileOffsetOfPage(first_number), file.post_office().cipher_workers());
}

Status ReadTextRun(StoreFile& file, uint32_t owner, TextTransfer<MutableByteView>& rest) {
  const uint32_t first_number = PageOfOffset(rest.offset);
  const size_t page_count = TextRunPages(rest.offset, rest.text.size());
  Bytes& room = file.pages().text_run;
  if (room.size() < page_count * kPageSize) room.resize(page_count * kPageSize);
  const MutableByteView run = MutableByteView(room).first(page_count * kPageSize);
  const auto run_end = static_cast<uint32_t>(std::min<size_t>(
      rest.offset + rest.text.size(), (first_number + page_count) * kPageBodySize));
  const size_t plain_size = PlainSizeOfRun(first_number, page_count, run_end);

  PageImage last_stored;
  const auto decipher = [&](size_t held) {
    CopyBytes(PageOfRun(run, page_count - 1), last_stored);
    DecipherFront(file, first_number, run, std::min(plain_size, held));
  };
  const bool was_ahead = TakeReadAhead(file, first_number, run);
  if (was_ahead) {
    decipher(run.size());
  } else {
    KO_ASSIGN_OR_RETURN(const size_t held, ReadRunFromFile(file, first_number, run));
    decipher(held);
  }
  // A page read ahead that has gone to another message may have come back since.
  if (was_ahead && !AreOwnedBy(run, owner)) {
    file.pages().text_ahead.Forget();
    KO_ASSIGN_OR_RETURN(const size_t held, ReadRunFromFile(file, first_number, run));
    decipher(held);
  }
  for (size_t i = 0; i < page_count; ++i) {
    const MutableByteView page = PageOfRun(run, i);
    if (!IsOwnedBy(page, owner)) return Status::kStaleData;
    rest.Advance(CopyBytes(BodyFrom(page, rest.offset), rest.text));
  }
  // The last page, for a read that goes on from where this one stops.
  TextReadPosition& kept = file.pages().text_position.emplace();
  kept.offset = rest.offset;
  CopyBytes(PageOfRun(run, page_count - 1), kept.page);
  kept.plain_size = plain_size - (page_count - 1) * kPageSize;
  kept.stored = last_stored;
  return Status::kOk;
}

// The kept page's body from `offset` on, deciphered for `size` bytes at least where the page has
// them.
MutableByteView KeptBodyFrom(const StoreFile& file, TextReadPosition& kept, uint32_t offset,
                             size_t size) {
  const uint32_t number = PageOfOffset(offset);
  const size_t wanted = PlainSizeOfRun(
      number, 1,
      std::min<uint32_t>(offset + static_cast<uint32_t>(size), (number + 1) * kPageBodySize));
  if (kept.plain_size < wanted) {
    kept.page = kept.stored;
    DecipherFront(file, number, kept.page, wanted);
    kept.plain_size = wanted;
  }
  return BodyFrom(kept.page, offset);
}

void MarkOwner(MutableByteView page, uint32_t owner) {
  std::fill_n(page.begin(), kPageOwnerOffset, 0);  // neither a check value nor a kind
  StoreU32(page, kPageOwnerOffset, owner);
}

// Fills the body of a page outside the writer's bytes, from `begin` to `end`: from the stored page
// if that is the owner's already, and with zeros otherwise. A page that the writer fills whole is
// not read.
Status CompletePage(StoreFile& file, uint32_t owner, uint32_t number, uint32_t begin, uint32_t end,
                    MutableByteView page) {
  if (begin == 0 && end == kPageBodySize) return Status::kOk;
  PageImage stored{};
  KO_RETURN_IF_ERROR(ReadTextPages(file, number, stored));
  if (!IsOwnedBy(stored, owner)) stored.fill(0);
  const auto body = page.subspan(kPageBodyOffset);
  const auto stored_body = ByteView(stored).subspan(kPageBodyOffset);
  std::copy_n(stored_body.begin(), begin, body.begin());
  std::copy(stored_body.begin() + end, stored_body.end(), body.begin() + end);
  return Status::kOk;
}

// Where, in its page's body, a write that stopped at `offset` ends: one that stopped at the start
// of a page ended the page before.
uint32_t EndInBody(uint32_t offset) {
  const uint32_t position = PositionInBody(offset);
  return position == 0 ? kPageBodySize : position;
}

Status WritePendingText(StoreFile& file) {
  FilePages& pages = file.pages();
  if (!pages.pending_text) return Status::kOk;
  const PendingText pending = *std::exchange(pages.pending_text, std::nullopt);
  if (pending.end == pending.begin) return Status::kOk;
  const uint32_t first_number = PageOfOffset(pending.begin);
  const uint32_t last_number = PageOfOffset(pending.end - 1);
  const size_t page_count = last_number - first_number + 1;
  const MutableByteView run = MutableByteView(pages.text_run).first(page_count * kPageSize);
  const uint32_t begin = PositionInBody(pending.begin);
  const uint32_t end = EndInBody(pending.end);
  if (page_count == 1) {
    KO_RETURN_IF_ERROR(CompletePage(file, pending.owner, first_number, begin, end, run));
  } else {
    KO_RETURN_IF_ERROR(
        CompletePage(file, pending.owner, first_number, begin, kPageBodySize, PageOfRun(run, 0)));
    KO_RETURN_IF_ERROR(
        CompletePage(file, pending.owner, last_number, 0, end, PageOfRun(run, page_count - 1)));
  }
  return WriteTextPages(file, first_number, run);
}

// Takes the caller's bytes into the pending pages, as many as the room for a transfer holds. A
// room that is full goes to the file first.
Status AddToPendingText(StoreFile& file, uint32_t owner, TextTransfer<ByteView>& rest) {
  FilePages& pages = file.pages();
  if (!pages.pending_text) pages.pending_text = PendingText{owner, rest.offset, rest.offset};
  PendingText& pending = *pages.pending_text;
  const uint32_t first_number = PageOfOffset(pending.begin);
  if (PageOfOffset(rest.offset) - first_number >= kMaxTextRunPages) return WritePendingText(file);

  const size_t held =
      pending.end == pending.begin ? 0 : PageOfOffset(pending.end - 1) - first_number + 1;
  const uint32_t last_number =
      PageOfOffset(rest.offset + static_cast<uint32_t>(rest.text.size()) - 1);
  const size_t page_count = std::min<size_t>(last_number - first_number + 1, kMaxTextRunPages);
  Bytes& room = pages.text_run;
  if (room.size() < page_count * kPageSize) room.resize(page_count * kPageSize);
  // The bodies around the writer's bytes are filled in when the pages go to the file.
  for (size_t i = held; i < page_count; ++i) MarkOwner(PageOfRun(room, i), owner);
  while (!rest.text.empty() && PageOfOffset(rest.offset) - first_number < page_count) {
    const MutableByteView page = PageOfRun(room, PageOfOffset(rest.offset) - first_number);
    rest.Advance(CopyBytes(rest.text, BodyFrom(page, rest.offset)));
  }
  pending.end = rest.offset;
  return Status::kOk;
}

// A session that keeps its files read-only has this one open for writing only while it writes.
bool IsOpenForReading(const StoreFile& file) {
  return file.pages().text_access_depth == 0 && file.post_office().mode().read_only;
}

Status OpenForWriting(StoreFile& file) {
  if (!IsOpenForReading(file)) return Status::kOk;
  const Status opened = ReopenStoreFile(file, OpenPurpose::kWriting);
  if (!IsOk(opened)) IgnoreFailure(ReopenStoreFile(file, OpenPurpose::kUsual));  // reading goes on
  return opened;
}

Status OpenForReadingAgain(StoreFile& file, bool was_open_for_reading) {
  return was_open_for_reading ? ReopenStoreFile(file, OpenPurpose::kUsual) : Status::kOk;
}

// Half of them are written at a time, once the texts have taken the other half (some 170 of 2 KiB):
// the write and the sync that takes it to disk then count for little in each, and the message
// index's lock is held longer only by the time of one write.
constexpr uint32_t kTextPagesAhead = 1024;
constexpr uint32_t kRoomLeftAside = 64 << 20;

uint32_t PagesInFile(uint32_t size) {
  return size > kFirstPageOffset ? (size - kFirstPageOffset) / kPageSize : 0;
}

}  // namespace

Result<StoreFile*> OpenTextStoreFile(PostOfficeHandle& post_office, StoreFileId id) {
  if (StoreFile* const open = post_office.open_files().Find(id)) {
    open->AddReference();
    return open;
  }
  const CipherState* post_office_key = post_office.GetPostOfficeKey();
  if (post_office_key == nullptr) return Status::kBadArgument;

  auto file = std::make_unique<StoreFile>(post_office, FileSpec{id});
  KO_RETURN_IF_ERROR(ReopenStoreFile(*file, OpenPurpose::kUsual));
  file->SetCipher(TextFileCipher(*post_office_key));
  return &post_office.open_files().Add(std::move(file));
}

Result<TextAccess> BeginTextAccess(StoreFile& file) {
  KO_RETURN_IF_ERROR(OpenForWriting(file));
  ++file.pages().text_access_depth;
  return TextAccess(file);
}

Status TextAccess::EndTextAccess() {
  StoreFile* file = std::exchange(file_, nullptr);
  if (file == nullptr || --file->pages().text_access_depth > 0) return Status::kOk;
  const Status written = WritePendingText(*file);
  const Status synced = IsOk(written) ? SyncStoreFile(*file) : written;
  return FirstFailure(synced, OpenForReadingAgain(*file, file->post_office().mode().read_only));
}

void WriteTextPagesAhead(StoreFile& file, uint32_t used_end) {
  const uint32_t first_unused = PagesFor(used_end);
  if (first_unused > kLastPageNumber + 1 - kTextPagesAhead) return;
  const uint32_t enough = first_unused + kTextPagesAhead / 2;
  uint32_t& held = file.pages().text_pages_held;
  if (held >= enough) return;
  // Other clients write pages ahead as well.
  const Result<uint32_t> size = IoFileSize(file.io());
  if (!size.ok()) return;
  held = PagesInFile(*size);
  if (held >= enough) return;

  const uint32_t from = std::max(held, first_unused);
  const uint32_t to = first_unused + kTextPagesAhead;
  const size_t bytes = size_t{to - from} * kPageSize;
  // They only save time, so they never take the last room on the disk from mail.
  const PlatformResult<uint32_t> room = qFileGetDiskFree(DirectoryOf(file.path()));
  if (!room.ok() || *room < kRoomLeftAside + bytes) return;

  const bool was_open_for_reading = IsOpenForReading(file);
  if (!IsOk(OpenForWriting(file))) return;
  const Bytes zeros(bytes, 0);
  if (IsOk(IoWrite(file.io(), zeros, FileOffsetOfPage(from)))) {
    held = to;
  } else {
    IgnoreFailure(IoSetFileSize(file.io(), FileOffsetOfPage(from)));  // gives the space back
  }
  IgnoreFailure(OpenForReadingAgain(file, was_open_for_reading));
}

Status ReadTextStream(StoreFile& file, uint32_t owner, uint32_t offset, MutableByteView text) {
  if (!FitsWithin(offset, text.size(), kLogicalSpaceSize)) return Status::kBeyondEnd;
  KO_RETURN_IF_ERROR(WritePendingText(file));
  TextTransfer<MutableByteView> rest{offset, text};

  std::optional<TextReadPosition>& kept = file.pages().text_position;
  if (kept && kept->offset == offset && PositionInBody(offset) != 0 &&
      IsOwnedBy(kept->page, owner)) {
    rest.Advance(CopyBytes(KeptBodyFrom(file, *kept, offset, text.size()), text));
    kept->offset = rest.offset;
  }
  if (rest.text.empty()) return Status::kOk;

  kept.reset();
  while (!rest.text.empty()) KO_RETURN_IF_ERROR(ReadTextRun(file, owner, rest));
  return Status::kOk;
}

Status WriteTextStream(StoreFile& file, uint32_t owner, uint32_t offset, ByteView text) {
  if (!FitsWithin(offset, text.size(), kLogicalSpaceSize)) return Status::kBeyondEnd;
  FilePages& pages = file.pages();
  pages.text_position.reset();
  pages.text_ahead.Forget();
  const std::optional<PendingText>& pending = pages.pending_text;
  if (pending && (pending->owner != owner || pending->end != offset)) {
    KO_RETURN_IF_ERROR(WritePendingText(file));
  }
  TextTransfer<ByteView> rest{offset, text};
  while (!rest.text.empty()) KO_RETURN_IF_ERROR(AddToPendingText(file, owner, rest));
  return pages.text_access_depth > 0 ? Status::kOk : WritePendingText(file);
}

}  // namespace ko
