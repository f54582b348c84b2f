#include "store/pages/swap_file.h"

#include "store/current_time.h"
#include "store/io/io_paths.h"
#include "store/io/store_file.h"
#include "store/lower_hex_text.h"
#include "store/pages/page_transfer.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

// Far more than the handles of one machine will ever hold at once.
constexpr uint32_t kMaxSwapNames = 10000;

const CipherState& SwapCipherFor(const StoreFile& file) {
  const CipherState* post_office_key = file.post_office().GetPostOfficeKey();
  return post_office_key != nullptr ? *post_office_key : file.cipher();
}

}  // namespace

std::optional<ChangedPage> SwapFile::Find(const StoreFile& file, uint32_t number) const {
  const auto found = slots_.find({&file, number});
  if (found == slots_.end()) return std::nullopt;
  return found->second.page;
}

std::vector<ChangedPage> SwapFile::ParkedPages() const {
  std::vector<ChangedPage> pages;
  pages.reserve(slots_.size());
  for (const auto& [key, slot] : slots_) pages.push_back(slot.page);
  return pages;
}

Status SwapFile::WriteToSwap(const ChangedPage& page, const PageImage& image) {
  if (!io_) KO_RETURN_IF_ERROR(OpenSwapFile());
  if (free_offsets_.empty()) {
    if (slots_.size() > kLastPageNumber) return Status::kSwapFailed;
    free_offsets_.push_back(static_cast<uint32_t>(slots_.size()) * kPageSize);
  }

  const Slot slot{page, free_offsets_.back(), &SwapCipherFor(*page.file)};
  PageImage sealed = image;
  SealPage(*slot.cipher, slot.offset, sealed);
  if (const Status written = IoWrite(*io_, sealed, slot.offset); !IsOk(written)) {
    if (slots_.empty()) CloseSwapFile();
    return written;
  }
  slots_.emplace(SlotKey{page.file, page.number}, slot);
  free_offsets_.pop_back();
  return Status::kOk;
}

Status SwapFile::ReadFromSwap(StoreFile& file, uint32_t number, PageImage& image) {
  const auto found = slots_.find({&file, number});
  if (found == slots_.end()) return Status::kNoSwapSlot;
  const Slot slot = found->second;  // a copy, since an error frees the slots
  const Status status = ReadParkedPage(file, number, *io_, *slot.cipher, slot.offset, image);
  return status == Status::kDamaged ? Status::kSwapFailed : status;
}

bool SwapFile::TryReadFromSwap(const StoreFile& file, uint32_t number, PageImage& image) {
  const auto found = slots_.find({&file, number});
  if (found == slots_.end()) return false;
  const Slot& slot = found->second;
  const Result<size_t> count = IoRead(*io_, image, slot.offset);
  return count.ok() && *count == kPageSize && UnsealPage(*slot.cipher, slot.offset, image);
}

void SwapFile::FreeSwapSlot(const StoreFile& file, uint32_t number) {
  const auto [first, last] = slots_.equal_range({&file, number});
  Free(first, last);
}

void SwapFile::FreeSlotsOf(const StoreFile& file) {
  Free(slots_.lower_bound({&file, 0}), slots_.upper_bound({&file, kLastPageNumber}));
}

void SwapFile::Free(SlotMap::iterator first, SlotMap::iterator last) {
  for (; first != last; first = slots_.erase(first)) free_offsets_.push_back(first->second.offset);
  if (slots_.empty()) CloseSwapFile();
}

Status SwapFile::OpenSwapFile() {
  const std::string directory = IoTempDir();
  const uint32_t time_of_day = CurrentTime();
  for (uint32_t taken = 0; taken < kMaxSwapNames; ++taken) {
    path_ = directory + "QV" + LowerHexText(time_of_day + taken) + ".SWP";
    Result<IoHandle> created =
        IoCreateFile(path_, kOpenExclusiveReadWrite,
                     {.if_exists = IfExists::kFail, .audience = Audience::kOwnerOnly});
    if (created.status() == Status::kNameExists) continue;
    KO_ASSIGN_OR_RETURN(io_, std::move(created));
    return Status::kOk;
  }
  return Status::kNameExists;
}

void SwapFile::CloseSwapFile() {
  if (!io_) return;
  io_.reset();
  free_offsets_.clear();
  IgnoreFailure(IoRemoveFile(path_));  // a file left behind holds nothing that anyone needs
}

}  // namespace ko
