#include "store/pages/text_file.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>

#include "store/io/file_lock.h"
#include "store/io/store_file.h"
#include "store/pages/file_pages.h"
#include "store/pages/page_layout.h"
#include "store/pages/page_transfer.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

// Enough for the cost of a transfer not to count, and few enough to stay in the processor's cache.
constexpr uint32_t kMaxTextRunPages = 256;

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

Status ReadTextRun(StoreFile& file, uint32_t owner, Bytes& run,
                   TextTransfer<MutableByteView>& rest) {
  const size_t page_count = TextRunPages(rest.offset, rest.text.size());
  run.resize(page_count * kPageSize);
  KO_RETURN_IF_ERROR(ReadTextPages(file, PageOfOffset(rest.offset), run));
  for (size_t i = 0; i < page_count; ++i) {
    const MutableByteView page = PageOfRun(run, i);
    if (!IsOwnedBy(page, owner)) return Status::kStaleData;
    rest.Advance(CopyBytes(BodyFrom(page, rest.offset), rest.text));
  }
  return Status::kOk;
}

Status LoadPartlyWrittenPage(StoreFile& file, uint32_t owner, uint32_t number,
                             MutableByteView page) {
  KO_RETURN_IF_ERROR(ReadTextPages(file, number, page));
  if (!IsOwnedBy(page, owner)) std::fill(page.begin(), page.end(), 0);
  return Status::kOk;
}

Status WriteTextRun(StoreFile& file, uint32_t owner, Bytes& run, TextTransfer<ByteView>& rest) {
  const uint32_t first_number = PageOfOffset(rest.offset);
  const size_t page_count = TextRunPages(rest.offset, rest.text.size());
  run.resize(page_count * kPageSize);
  for (size_t i = 0; i < page_count; ++i) {
    const MutableByteView page = PageOfRun(run, i);
    if (PositionInBody(rest.offset) != 0 || rest.text.size() < kPageBodySize) {
      KO_RETURN_IF_ERROR(LoadPartlyWrittenPage(file, owner, PageOfOffset(rest.offset), page));
    }
    std::fill_n(page.begin(), kPageOwnerOffset, 0);  // neither a check value nor a kind
    StoreU32(page, kPageOwnerOffset, owner);
    rest.Advance(CopyBytes(rest.text, BodyFrom(page, rest.offset)));
  }
  return WriteTextPages(file, first_number, run);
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
  if (file.pages().text_access_depth == 0 && file.post_office().mode().read_only) {
    if (const Status opened = ReopenStoreFile(file, OpenPurpose::kWriting); !IsOk(opened)) {
      IgnoreFailure(ReopenStoreFile(file, OpenPurpose::kUsual));  // so that reading can go on
      return opened;
    }
  }
  ++file.pages().text_access_depth;
  return TextAccess(file);
}

Status TextAccess::EndTextAccess() {
  StoreFile* file = std::exchange(file_, nullptr);
  if (file == nullptr || --file->pages().text_access_depth > 0) return Status::kOk;
  const Status synced = SyncStoreFile(*file);
  if (!file->post_office().mode().read_only) return synced;
  return FirstFailure(synced, ReopenStoreFile(*file, OpenPurpose::kUsual));
}

Status ReadTextStream(StoreFile& file, uint32_t owner, uint32_t offset, MutableByteView text) {
  if (!FitsWithin(offset, text.size(), kLogicalSpaceSize)) return Status::kBeyondEnd;
  TextTransfer<MutableByteView> rest{offset, text};

  std::optional<TextReadPosition>& kept = file.pages().text_position;
  if (kept && kept->offset == offset && PositionInBody(offset) != 0 &&
      IsOwnedBy(kept->page, owner)) {
    rest.Advance(CopyBytes(BodyFrom(kept->page, offset), text));
    kept->offset = rest.offset;
  }
  if (rest.text.empty()) return Status::kOk;

  kept.reset();
  Bytes run;
  while (!rest.text.empty()) KO_RETURN_IF_ERROR(ReadTextRun(file, owner, run, rest));
  kept = TextReadPosition{.offset = rest.offset};
  CopyBytes(ByteView(run).last(kPageSize), kept->page);
  return Status::kOk;
}

Status WriteTextStream(StoreFile& file, uint32_t owner, uint32_t offset, ByteView text) {
  if (!FitsWithin(offset, text.size(), kLogicalSpaceSize)) return Status::kBeyondEnd;
  file.pages().text_position.reset();
  TextTransfer<ByteView> rest{offset, text};
  Bytes run;
  while (!rest.text.empty()) KO_RETURN_IF_ERROR(WriteTextRun(file, owner, run, rest));
  return Status::kOk;
}

}  // namespace ko
