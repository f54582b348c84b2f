#include "store/io/open_store_files.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "store/io/file_lock.h"
#include "store/io/generations.h"
#include "store/io/store_file.h"
#include "store/pages/header_page.h"
#include "store/pages/key_page.h"
#include "store/pages/page_cache.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

enum class KeyCopy : uint8_t { kOrdinary, kAdministrative };

Status LoadFileKey(StoreFile& file, KeyCopy copy, std::optional<PageImage>& stored_header) {
  KO_ASSIGN_OR_RETURN(const KeyPage page, ReadKeyPageAndHeader(file, stored_header));
  if (copy == KeyCopy::kAdministrative) {
    file.SetCipher(MakeCipherState(page.administrative_key()));
    return Status::kOk;
  }
  file.SetCipher(MakeCipherState(page.key_block()));

  const bool is_dictionary =
      file.id().file_class() == StoreFileClass::kDictionary && !file.id().is_temporary();
  if (is_dictionary && file.post_office().GetPostOfficeKey() == nullptr) {
    file.post_office().SetPostOfficeKey(file.cipher(), MailboxKeyPageCipher(file.cipher()));
  }
  return Status::kOk;
}

Status OpenCurrentGeneration(StoreFile& file, KeyCopy copy) {
  GenerationSearch search(file);
  while (search.OpenNext()) {
    std::optional<PageImage> stored_header;
    KO_RETURN_IF_ERROR(LoadFileKey(file, copy, stored_header));
    KO_RETURN_IF_ERROR(LoadHeader(file, KeyTrust::kKnown, stored_header));
    if (!IsSuperseded(file)) return Status::kOk;
    DropFilePages(file);
    KO_RETURN_IF_ERROR(file.Close());
  }
  const bool worth_telling =
      search.failure() == Status::kSharingViolation || file.id() == kMailboxTemplateFile;
  return worth_telling ? search.failure() : Status::kNoGeneration;
}

// Another holder may keep the file for longer than the one change.
Status HoldForLonger(StoreFile& file) {
  if (!file.held_for_one_change()) return Status::kOk;
  file.set_held_for_one_change(false);
  if (file.is_locked() || !file.post_office().mode().read_only) return Status::kOk;
  return ReopenStoreFile(file, OpenPurpose::kUsual);
}

Result<StoreFile*> AttachWithKey(PostOfficeHandle& post_office, FileSpec spec, KeyCopy copy,
                                 Holding holding = Holding::kAsLongAsNeeded) {
  if (StoreFile* const open = post_office.open_files().Find(spec.id)) {
    KO_RETURN_IF_ERROR(HoldForLonger(*open));
    open->AddReference();
    return open;
  }
  auto file = std::make_unique<StoreFile>(post_office, spec);
  file->set_held_for_one_change(holding == Holding::kForOneChange);
  KO_RETURN_IF_ERROR(OpenCurrentGeneration(*file, copy));
  return &post_office.open_files().Add(std::move(file));
}

}  // namespace

OpenStoreFiles::OpenStoreFiles() = default;
OpenStoreFiles::~OpenStoreFiles() = default;

StoreFile* OpenStoreFiles::Find(StoreFileId id) const {
  for (const auto& file : files_) {
    if (file->id() == id) return file.get();
  }
  return nullptr;
}

StoreFile& OpenStoreFiles::Add(std::unique_ptr<StoreFile> file) {
  return *files_.emplace_back(std::move(file));
}

std::unique_ptr<StoreFile> OpenStoreFiles::Remove(StoreFile& file) {
  const auto place = std::find_if(files_.begin(), files_.end(),
                                  [&](const auto& open) { return open.get() == &file; });
  std::unique_ptr<StoreFile> removed = std::move(*place);
  files_.erase(place);
  return removed;
}

Result<StoreFile*> AttachStoreFile(PostOfficeHandle& post_office, FileSpec spec) {
  return AttachWithKey(post_office, spec, KeyCopy::kOrdinary);
}

Result<StoreFile*> OpenMailboxStoreFile(PostOfficeHandle& post_office, FileSpec spec,
                                        Holding holding) {
  return AttachWithKey(post_office, spec, KeyCopy::kAdministrative, holding);
}

Status DetachStoreFile(StoreFile& file) {
  file.DropReference();
  if (file.references() > 0) return Status::kOk;

  // Closing alone would free the lock, but leave a stamp that looks like a dead holder's.
  if (file.release_beside().in_flight) IgnoreFailure(FinishFileLockRelease(file));
  while (file.is_locked()) IgnoreFailure(AbandonFileLock(file));
  return file.post_office().open_files().Remove(file)->Close();
}

Result<StoreFile*> FindOpenStoreFile(const PostOfficeHandle& post_office, StoreFileId id) {
  StoreFile* const file = post_office.open_files().Find(id);
  if (file == nullptr) return Status::kFileNotOpen;
  return file;
}

Status CloseAllStoreFiles(PostOfficeHandle& post_office) {
  Status status = Status::kOk;
  while (!post_office.open_files().empty()) {
    status = DetachStoreFile(**post_office.open_files().begin());
  }
  return status;
}

AttachedFile::~AttachedFile() { IgnoreFailure(Detach()); }

Status AttachedFile::Detach() { return file_ != nullptr ? DetachStoreFile(*Keep()) : Status::kOk; }

StoreFile* AttachedFile::Keep() { return std::exchange(file_, nullptr); }

}  // namespace ko
