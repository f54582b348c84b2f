/*
 * Writes and checks the stamps that show whether the last holder of a lock finished its work. At
 * the lock, CheckAndWriteLockStamp reads the lock area, watches a stamp that lacks its copy, then
 * writes its own and keeps it in the file's bracket. At the unlock, WriteLockStampCopy reads the
 * area again, compares it with the kept stamp and adds the copy. Both go through LockArea, which
 * reports failed transfers.
 */
#include "store/io/lock_stamp.h"

#include "platform/clock.h"
#include "store/current_time.h"
#include "store/io/lock_wait.h"
#include "store/io/store_file.h"
#include "store/io/trouble_log.h"
#include "store/pages/page_layout.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

struct StampField {
  size_t offset;
  size_t size;
};

constexpr uint16_t kStampMagic = 0x6C61;
// The fields lie end to end after the two bytes of the magic: 2 + 18 = 20, 20 + 15 = 35, 35 + 15 =
// 50, then four bytes of identity, 54, 62, 70, and four bytes of clock up to 74, LockStamp::kSize.
// Sessions compare stamps byte by byte, so they must agree on this layout.
constexpr StampField kStampCallerName{2, 18};
constexpr StampField kStampApplication{20, 15};
constexpr StampField kStampVersion{35, 15};
constexpr size_t kStampIdentityOffset = 50;
constexpr StampField kStampDate{54, 8};
constexpr StampField kStampTime{62, 8};
constexpr size_t kStampClockOffset = 70;

std::string_view StampText(ByteView stamp, StampField field) {
  return UpToNul(AsText(stamp.subspan(field.offset, field.size)));
}

void PutStampText(MutableByteView stamp, StampField field, std::string_view text) {
  // A text shorter than its field leaves the zeros that MakeLockStamp began with, and StampText
  // stops at the first of them.
  CopyBytes(AsBytes(text), stamp.subspan(field.offset, field.size));
}

// Logs who wrote `stamp` into the file's lock area, and when.
void AppendStampLine(const StoreFile& file, const LockStamp& stamp, const Trouble& trouble) {
  AppendAuthorLine(
      file, {stamp.date(), stamp.time(), stamp.caller_name(), stamp.application(), stamp.version()},
      trouble);
}

// The lock area of one file, as last read. A transfer that fails is reported as `failure_event`.
class LockArea {
 public:
  static constexpr uint32_t kCopyOffset = 256;

  LockArea(StoreFile& file, TroubleEvent failure_event)
      : file_(file), failure_event_(failure_event) {}

  // The number of bytes read is dropped: what a short file lacks reads as zeros, and zeros have no
  // magic.
  Status Read() { return Reported(IoRead(file_.io(), bytes_, 0).status()); }

  Status Write(const LockStamp& stamp, uint32_t offset) {
    CopyBytes(stamp.bytes(), MutableByteView(bytes_).subspan(offset));
    // Writes the whole area back, not just the stamp, so Read must have come first; otherwise
    // zeros would replace the rest.
    return Reported(IoWrite(file_.io(), bytes_, 0));
  }

  LockStamp stamp() const { return LockStamp(bytes_); }

  bool lacks_copy() const {
    // An area without the magic holds no stamp and so lacks nothing. A new stamp at 0 leaves the
    // previous copy at 256 in place, and the two differ until the unlock.
    return stamp().has_magic() && stamp() != LockStamp(ByteView(bytes_).subspan(kCopyOffset));
  }

 private:
  Status Reported(Status status) {
    if (status != Status::kOk) ReportFileTrouble(file_, {TroubleSeverity::kError, failure_event_});
    return status;
  }

  StoreFile& file_;
  TroubleEvent failure_event_;
  std::array<uint8_t, kLockAreaSize> bytes_{};
};

// Succeeds when the stamp in `area` stays without its copy for so long that its holder is dead.
Status WatchStampWithoutCopy(StoreFile& file, LockArea& area) {
  const SteadyTime start = SteadyNow();
  const LockStamp watched = area.stamp();
  int readings = 0;
  bool dead = false;
  // Ends when the copy turns up, when the stamp changes, or when time is up. The first two show
  // that somebody is still writing here, so only the third counts as dead. With a patience of 60
  // that takes 61 whole seconds.
  while (area.lacks_copy() && area.stamp() == watched) {
    ++readings;
    dead = WholeSecondsSince(start) > kLockPatienceSeconds;
    if (dead) break;
    IoPause(file.io());
    KO_RETURN_IF_ERROR(area.Read());
  }

  const TroubleSeverity severity = dead ? TroubleSeverity::kWarning : TroubleSeverity::kError;
  ReportFileTrouble(file,
                    {severity, TroubleEvent::kStampWithoutCopy, LockArea::kCopyOffset, readings});
  // Logs the stamp as last read, which after a change is the newer one and not the one watched.
  AppendStampLine(file, area.stamp(),
                  {severity, TroubleEvent::kStampFoundAtLock, LockArea::kCopyOffset, readings});
  return dead ? Status::kOk : Status::kForeignLockStamp;
}

}  // namespace

LockStamp::LockStamp(ByteView bytes) { CopyBytes(bytes, bytes_); }

bool LockStamp::has_magic() const { return LoadU16(bytes_) == kStampMagic; }
std::string_view LockStamp::caller_name() const { return StampText(bytes_, kStampCallerName); }
std::string_view LockStamp::application() const { return StampText(bytes_, kStampApplication); }
std::string_view LockStamp::version() const { return StampText(bytes_, kStampVersion); }
std::string_view LockStamp::date() const { return StampText(bytes_, kStampDate); }
std::string_view LockStamp::time() const { return StampText(bytes_, kStampTime); }

void KeepFromPassingForAStamp(MutableByteView lock_area) {
  // No byte equals its own complement, so inverting one byte of the magic is enough to break it.
  if (LockStamp(lock_area).has_magic()) lock_area[0] = static_cast<uint8_t>(~lock_area[0]);
}

LockStamp MakeLockStamp(const PostOfficeHandle& post_office) {
  std::array<uint8_t, LockStamp::kSize> stamp{};
  StoreU16(stamp, 0, kStampMagic);
  PutStampText(stamp, kStampCallerName, post_office.client().caller_name);
  PutStampText(stamp, kStampApplication, post_office.client().application);
  PutStampText(stamp, kStampVersion, post_office.client().version);
  StoreU32(stamp, kStampIdentityOffset, post_office.stamp_identity());
  PutStampText(stamp, kStampDate, DateText());
  PutStampText(stamp, kStampTime, TimeText());
  // Cut to 32 bits, the clock comes round after about 49.7 days. That does no harm to its use
  // here, as stamps are compared for equality and not for age.
  StoreU32(stamp, kStampClockOffset, static_cast<uint32_t>(qvGetCurrentTime().milliseconds));
  return LockStamp(stamp);
}

Status CheckAndWriteLockStamp(StoreFile& file) {
  LockArea area(file, TroubleEvent::kLockAreaAtLock);
  KO_RETURN_IF_ERROR(area.Read());
  if (area.lacks_copy()) KO_RETURN_IF_ERROR(WatchStampWithoutCopy(file, area));

  const LockStamp stamp = MakeLockStamp(file.post_office());
  // The very stamp that is written must be kept: one made again at the unlock would carry a later
  // clock and not match.
  file.bracket().set_stamp(stamp);
  return area.Write(stamp, 0);
}

Status WriteLockStampCopy(StoreFile& file) {
  LockArea area(file, TroubleEvent::kLockAreaAtUnlock);
  KO_RETURN_IF_ERROR(area.Read());
  // A bracket without a stamp compares unequal to whatever was read, so calling this without
  // CheckAndWriteLockStamp before it ends in kForeignLockStamp.
  if (area.stamp() != file.bracket().stamp()) {
    AppendStampLine(file, area.stamp(),
                    {TroubleSeverity::kError, TroubleEvent::kStampFoundAtUnlock});
    ReportFileTrouble(file, {TroubleSeverity::kError, TroubleEvent::kOwnStampGone});
    return Status::kForeignLockStamp;
  }
  return area.Write(area.stamp(), LockArea::kCopyOffset);
}

}  // namespace ko
