// The message text file. It bypasses the page cache and takes no lock: the ranges of different
// messages never share a page, and each page names the message that owns it, so that a reader
// notices a range that has since gone to another.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/bytes.h"
#include "store/pages/cipher.h"
#include "store/status.h"
#include "store/store_file_id.h"

namespace ko {

class PostOfficeHandle;
class StoreFile;

inline CipherState TextFileCipher(const CipherState& post_office_key) {
  return post_office_key.WithMode(CipherMode::kKeystreamAndRounds);
}

// Gives one more reference to the file if it is open. It has one generation and no header, and it
// uses the post-office key: a handle without that answers 33404.
Result<StoreFile*> OpenTextStoreFile(PostOfficeHandle& post_office,
                                     StoreFileId id = kMessageTextFile);

// One level of write access. Levels nest; a read-only session holds the file open for writing from
// the first to the last. It must end before the file closes.
class TextAccess {
 public:
  TextAccess(TextAccess&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}
  TextAccess& operator=(TextAccess&&) = delete;
  ~TextAccess() { IgnoreFailure(EndTextAccess()); }

  // The last level writes the page where the writing stopped, and syncs the file: the text is safe
  // only once this has answered 0.
  Status EndTextAccess();

 private:
  friend Result<TextAccess> BeginTextAccess(StoreFile& file);
  explicit TextAccess(StoreFile& file) : file_(&file) {}

  StoreFile* file_;
};

Result<TextAccess> BeginTextAccess(StoreFile& file);

// Writes free pages past the used end ahead of need, when few are left there. The sync of a text
// that lands on them then rewrites blocks that the file system has allocated already, and need not
// commit the file's growth as well: on ext4 that takes a third or more off the sync of a short
// text. Only for the holder of the message index's lock, `used_end` being the end that the lock
// keeps every range below. The pages are no part of any text. None are written on a disk with
// less than 64 MiB free, and a write of them that fails is cut off where it began.
void WriteTextPagesAhead(StoreFile& file, uint32_t used_end);

// Both refuse a range that passes the last page with 33305, before they touch anything.

// Answers 33374 at the first page that is not the owner's, and copies nothing of that page.
Status ReadTextStream(StoreFile& file, uint32_t owner, uint32_t offset, MutableByteView text);

// Every page that it touches is written before it returns, but under write access its pages wait
// while the writes go on from where the last one stopped, up to a transfer's worth: they are
// written when a write goes elsewhere or past them, before a read, or when the access ends, so
// that a page is written once. The rest of a partly written page stays if the page is the owner's
// already, and is zero otherwise.
Status WriteTextStream(StoreFile& file, uint32_t owner, uint32_t offset, ByteView text);

}  // namespace ko
