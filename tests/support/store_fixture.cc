/*
 * Builds store files for tests of locks and pages, and changes them in ways a test needs, such as
 * marking a generation superseded. StoreDirectory owns the handles it gives out, and StoreTest
 * sets up the dictionary and the message index in such a directory. Set-up steps go through
 * RequireStep, so a failure throws.
 */
#include "support/store_fixture.h"

#include <utility>

#include "store/io/io_handle.h"
#include "store/io/trouble_log.h"
#include "store/pages/file_keys.h"
#include "store/pages/header_page.h"
#include "store/pages/page_transfer.h"
#include "store/pages/piece_layout.h"

namespace ko::test {
namespace {

void SetSupersededFlag(MutableByteView header_piece) {
  StoreU32(header_piece, kPieceFlagsOffset,
           LoadU32(header_piece, kPieceFlagsOffset) | kHeaderSuperseded);
  // The check value covers the piece from its first byte and lies directly behind it, so it is
  // worked out after the flag is set.
  const size_t length = kPieceTypeOffset + LoadU16(header_piece, kPieceLengthOffset);
  StoreU16(header_piece, length, CheckValueOf(header_piece.first(length)));
}

}  // namespace

void StoreDirectory::CreateStoreFile(FileSpec spec) const {
  IoHandle file = RequireStep(CreateKeyedFile(PathOf(spec)));
  if (!spec.id.is_message_text())
    RequireStep(CreateHeaderPage(file, RequireStep(ReadFileKey(file))));
}

// The copy comes first, so that generation `to` does not carry the flag.
void StoreDirectory::Supersede(FileSpec from, uint8_t to) const {
  WriteWholeFile(PathOf(FileSpec{from.id, to}), ReadWholeFile(PathOf(from)));
  MarkSuperseded(from);
}

void StoreDirectory::MarkSuperseded(FileSpec spec) const {
  PostOfficeOpenBlock block;
  block.directory = path();
  block.flags.full_open = spec.id.is_user_mailbox();  // its key page needs the post-office key
  const auto post_office = RequireStep(CreatePostOfficeHandle(block));
  post_office->mode().skip_superseded_test = true;
  StoreFile& file = *RequireStep(OpenMailboxStoreFile(*post_office, spec));

  // The page is read through the file's cipher, changed in memory and written back whole; the
  // header piece starts at the page body.
  PageImage page{};
  RequireStep(ReadPage(file, file.cipher(), kFirstPageOffset, page));
  SetSupersededFlag(MutableByteView(page).subspan(kPageBodyOffset));
  RequireStep(WriteFilePage(file, kHeaderPageNumber, page));
}

PostOfficeHandle& StoreDirectory::NewHandle(PostOfficeOpenBlock block) {
  block.directory = path();
  return *handles_.emplace_back(RequireStep(CreatePostOfficeHandle(block)));
}

// Destroys the handle, so references to it are dead afterwards. A handle that is not in the list
// is left alone.
void StoreDirectory::CloseHandle(PostOfficeHandle& post_office) {
  std::erase_if(handles_, [&](const auto& handle) { return handle.get() == &post_office; });
}

std::vector<std::string> StoreDirectory::TroubleLines() const {
  constexpr std::string_view kLineEnd = "\r\n";
  const std::string log = Has(kTroubleLogName) ? Read(kTroubleLogName) : "";
  std::vector<std::string> lines;
  // Each step skips a line and its end: "a\r\nbc\r\n" has lines at 0 and 3, and stops at 7, its
  // size.
  for (size_t start = 0; start < log.size(); start += lines.back().size() + kLineEnd.size()) {
    lines.push_back(log.substr(start, log.find(kLineEnd, start) - start));
  }
  return lines;
}

StoreFile& Attach(PostOfficeHandle& post_office, FileSpec spec) {
  return *RequireStep(AttachStoreFile(post_office, spec));
}

// Tries the whole lock area through a file handle of its own; a failure of IoLock counts as not
// free.
bool LockIsFree(const std::string& path) {
  IoHandle file = RequireStep(IoOpenFile(path, kOpenSharedReadWrite));
  return IsOk(IoLock(file, 0, kLockAreaSize));
}

StoreTest::StoreTest() {
  store_.CreateStoreFile({kDictionaryFile});
  store_.CreateStoreFile({kMessageIndexFile});
}

// Works on a copy of the block and sets full_open whatever the caller gave.
StoreFile& StoreTest::OpenIndexFile(const PostOfficeOpenBlock& block) {
  PostOfficeOpenBlock full = block;
  full.flags.full_open = true;
  return Attach(store_.NewHandle(full), {kMessageIndexFile});
}

}  // namespace ko::test
