#include "store/pages/page_pin.h"

#include "store/io/store_file.h"
#include "store/io/trouble_log.h"
#include "store/pages/page_cache.h"
#include "store/post_office_handle.h"

namespace ko {

Result<MutableByteView> PagePin::MarkPageDirty() {
  if (entry_ == nullptr || dropped()) return Status::kNoCacheEntry;
  StoreFile& file = *entry_->file;
  if (!file.is_locked()) {
    ReportFileTrouble(file, {.severity = TroubleSeverity::kError,
                             .event = TroubleEvent::kChangeWithoutLock,
                             .offset = FileOffsetOfPage(number()),
                             .count = 0});
    return Status::kNotLocked;
  }
  if (file.bracket().voided()) return Status::kDamaged;

  file.bracket().NoteChange();
  file.post_office().NotePageChange();
  if (entry_->parked) file.post_office().page_cache().DropSwapCopy(*entry_);
  entry_->dirty = true;
  return MutableByteView(entry_->image).last(kPageBodySize);
}

Status PagePin::SetOwner(uint32_t owner) {
  KO_RETURN_IF_ERROR(MarkPageDirty());
  StoreU32(entry_->image, kPageOwnerOffset, owner);
  return Status::kOk;
}

}  // namespace ko
