/*
 * Turns file requests into Windows calls, and their last error into a `PlatformStatus`. The file
 * system opens a handle and hands it to a file object, which owns it until it is closed or
 * destroyed. Reads, writes and locks name their own offset. The last error belongs to the latest
 * failed call, so it is read before another system call can replace it.
 */
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/win32/windows_api.h"

namespace ko {
namespace {

// Kept apart from the other errors because `Transfer` answers a full disk with a short count,
// while elsewhere it becomes `kNoSpace`.
bool IsDiskFull(DWORD error) {
  return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ||
         error == ERROR_FILE_TOO_LARGE;
}

PlatformStatus StatusOfLastError() {
  switch (const DWORD error = GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return PlatformStatus::kFileNotFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return PlatformStatus::kNameExists;
    case ERROR_SHARING_VIOLATION:
      return PlatformStatus::kSharingViolation;
    case ERROR_LOCK_VIOLATION:
      return PlatformStatus::kRangeLocked;
    default:
      return IsDiskFull(error) ? PlatformStatus::kNoSpace : PlatformStatus::kFileFailure;
  }
}

// Takes the call itself as its argument, so that nothing comes between the failure and the reading
// of its error.
PlatformStatus StatusOfCall(BOOL succeeded) {
  return succeeded ? PlatformStatus::kOk : StatusOfLastError();
}

// Windows takes the offset in two halves: 0x100000010 becomes 0x10 in `Offset` and 1 in
// `OffsetHigh`.
OVERLAPPED AtOffset(uint64_t offset) {
  OVERLAPPED place{};
  place.Offset = LowHalf(offset);
  place.OffsetHigh = HighHalf(offset);
  return place;
}

class WindowsFile final : public SystemFile {
 public:
  WindowsFile(HANDLE handle, bool writable) : handle_(handle), writable_(writable) {}
  WindowsFile(const WindowsFile&) = delete;
  WindowsFile& operator=(const WindowsFile&) = delete;
  ~WindowsFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  bool IsWritable() const override { return writable_; }

  PlatformResult<size_t> Read(uint64_t offset, MutableByteView buffer) override {
    return Transfer(ReadFile, offset, buffer);
  }

  PlatformResult<size_t> Write(uint64_t offset, ByteView data) override {
    return Transfer(WriteFile, offset, data);
  }

  PlatformResult<uint64_t> Size() override {
    LARGE_INTEGER size;
    KO_RETURN_IF_ERROR(StatusOfCall(GetFileSizeEx(handle_, &size)));
    return static_cast<uint64_t>(size.QuadPart);
  }

  PlatformStatus Resize(uint64_t size) override {
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    // `SetEndOfFile` cuts or extends the file at the file pointer, so the pointer has to be moved
    // first.
    return StatusOfCall(SetFilePointerEx(handle_, end, nullptr, FILE_BEGIN) &&
                        SetEndOfFile(handle_));
  }

  PlatformStatus Sync() override { return StatusOfCall(FlushFileBuffers(handle_)); }

  PlatformStatus TryLock(uint64_t offset, uint64_t length, LockKind kind) override {
    OVERLAPPED place = AtOffset(offset);
    const DWORD exclusive = kind == LockKind::kExclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    // Does not wait: a range that another holder has locked fails at once with a lock violation,
    // which becomes `kRangeLocked`.
    return StatusOfCall(LockFileEx(handle_, LOCKFILE_FAIL_IMMEDIATELY | exclusive, 0,
                                   LowHalf(length), HighHalf(length), &place));
  }

  PlatformStatus Unlock(uint64_t offset, uint64_t length) override {
    OVERLAPPED place = AtOffset(offset);
    // A range that is not locked counts as unlocked, so repeating an unlock is no failure.
    return StatusOfCall(UnlockFileEx(handle_, 0, LowHalf(length), HighHalf(length), &place) ||
                        GetLastError() == ERROR_NOT_LOCKED);
  }

  PlatformStatus Close() override {
    // The member is reset before the result is known, so the destructor does not close the handle
    // again, even after a failed close.
    return StatusOfCall(CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)));
  }

  bool MayRunBeside() const override { return true; }

  std::optional<FileIdentity> Identity() const override {
    BY_HANDLE_FILE_INFORMATION facts;
    if (!GetFileInformationByHandle(handle_, &facts)) return std::nullopt;
    // The volume and the file's index on it, so two paths that lead to one file, such as hard
    // links, give the same identity.
    return FileIdentity{facts.dwVolumeSerialNumber,
                        (uint64_t{facts.nFileIndexHigh} << 32) | facts.nFileIndexLow};
  }

  // The file type rules out pipes and consoles. The link test works because `OpenHandle` opens the
  // link itself, not its target, when links are refused.
  bool IsRegular(Links links) const {
    BY_HANDLE_FILE_INFORMATION facts;
    return GetFileType(handle_) == FILE_TYPE_DISK && GetFileInformationByHandle(handle_, &facts) &&
           !(links == Links::kRefuse &&
             (facts.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
  }

 private:
  // `call` is `ReadFile` or `WriteFile`, whose parameters come in the same order. A request is
  // split into pieces of at most 16 MiB, so 40 MiB goes as 16, 16 and 8. The end of the file and a
  // full disk are no errors here: the answer is the count moved so far, which the caller has to
  // compare with what it asked for.
  template <typename SystemCall, typename Buffer>
  PlatformResult<size_t> Transfer(SystemCall call, uint64_t offset, Buffer buffer) const {
    constexpr size_t kLongestTransfer = size_t{1} << 24;
    size_t done = 0;
    while (done < buffer.size()) {
      OVERLAPPED place = AtOffset(offset + done);
      const auto wanted = static_cast<DWORD>(std::min(buffer.size() - done, kLongestTransfer));
      DWORD count = 0;
      if (!call(handle_, buffer.data() + done, wanted, &count, &place) &&
          GetLastError() != ERROR_HANDLE_EOF && !IsDiskFull(GetLastError())) {
        return StatusOfLastError();
      }
      // Reached at the end of the file or on a full disk. Without this the loop would ask for the
      // same bytes for ever.
      if (count == 0) break;
      done += count;
    }
    return done;
  }

  HANDLE handle_;
  bool writable_;
};

DWORD DispositionOf(OpenRequest::Creation creation) {
  if (creation == OpenRequest::Creation::kNever) return OPEN_EXISTING;
  // `CREATE_NEW` insists on making the file, so an existing one fails and becomes `kNameExists`.
  // `OPEN_ALWAYS` takes the file that is there or makes it.
  return creation == OpenRequest::Creation::kAlways ? CREATE_NEW : OPEN_ALWAYS;
}

// All may share the file, as far as the system knows. Open modes are held as marker locks, which
// clients on other systems see too.
HANDLE OpenHandle(const std::string& path, bool writable, const OpenRequest& request) {
  const DWORD flags = request.links == Links::kRefuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
  return CreateFileA(path.c_str(), writable ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     DispositionOf(request.creation), FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

// Who may get at a new file follows from its directory, and a user's temporary one is his own.
class WindowsFileSystem final : public FileSystem {
 public:
  PlatformResult<std::unique_ptr<SystemFile>> Open(const std::string& path,
                                                   const OpenRequest& request) override {
    bool writable = request.writing != OpenRequest::Writing::kNo;
    HANDLE handle = OpenHandle(path, writable, request);
    // Only a refusal of write access leads to a second try, for reading alone. Other failures,
    // such as a missing file, go to the caller, who learns from `IsWritable` which try succeeded.
    if (handle == INVALID_HANDLE_VALUE && request.writing == OpenRequest::Writing::kIfAllowed &&
        (GetLastError() == ERROR_ACCESS_DENIED || GetLastError() == ERROR_WRITE_PROTECT)) {
      writable = false;
      handle = OpenHandle(path, writable, request);
    }
    if (handle == INVALID_HANDLE_VALUE) return StatusOfLastError();

    // The object takes the handle before the check, so that a refused file is closed on return.
    auto file = std::make_unique<WindowsFile>(handle, writable);
    if (!file->IsRegular(request.links)) return PlatformStatus::kFileFailure;
    return file;
  }

  PlatformResult<FileFacts> Inspect(const std::string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA facts;
    KO_RETURN_IF_ERROR(
        StatusOfCall(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &facts)));
    return FileFacts{JoinHalves(facts.nFileSizeHigh, facts.nFileSizeLow),
                     ToTimeValue(facts.ftLastWriteTime)};
  }

  PlatformStatus MakeWritable(const std::string& path) override {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return StatusOfLastError();
    if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) return PlatformStatus::kOk;
    // The bit is known to be set here, so the exclusive or clears it and keeps the rest: 0x21
    // becomes 0x20.
    return StatusOfCall(SetFileAttributesA(path.c_str(), attributes ^ FILE_ATTRIBUTE_READONLY));
  }

  PlatformStatus Remove(const std::string& path) override {
    IgnoreFailure(MakeWritable(path));  // Windows deletes no read-only file
    return StatusOfCall(DeleteFileA(path.c_str()));
  }

  PlatformStatus MakeDirectory(const std::string& path, Audience /*audience*/) override {
    return StatusOfCall(CreateDirectoryA(path.c_str(), nullptr));
  }

  PlatformStatus DeleteDirectory(const std::string& path) override {
    return StatusOfCall(RemoveDirectoryA(path.c_str()));
  }

  PlatformResult<std::vector<std::string>> ListDirectory(const std::string& path) override {
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return StatusOfLastError();
    std::vector<std::string> names;
    BOOL more = TRUE;
    for (; more; more = FindNextFileA(search, &found)) {
      const std::string_view name = found.cFileName;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    // The loop ends alike after the last name and after a failure, and only the error tells them
    // apart. It is read before `FindClose`, which may change it.
    const PlatformStatus ended =
        GetLastError() == ERROR_NO_MORE_FILES ? PlatformStatus::kOk : StatusOfLastError();
    FindClose(search);
    KO_RETURN_IF_ERROR(ended);
    return names;
  }

  PlatformResult<uint64_t> FreeSpace(const std::string& path) override {
    char volume[MAX_PATH];
    ULARGE_INTEGER free_bytes;
    // Windows can name a volume even for a path that does not exist, so a missing path has to be
    // caught here.
    KO_RETURN_IF_ERROR(Inspect(path));
    KO_RETURN_IF_ERROR(StatusOfCall(GetVolumePathNameA(path.c_str(), volume, MAX_PATH) &&
                                    GetDiskFreeSpaceExA(volume, &free_bytes, nullptr, nullptr)));
    return uint64_t{free_bytes.QuadPart};
  }
};

}  // namespace

// Never destroyed: a program may close its sessions while it exits.
FileSystem& NativeFileSystem() {
  static FileSystem& file_system = *new WindowsFileSystem;
  return file_system;
}

}  // namespace ko
