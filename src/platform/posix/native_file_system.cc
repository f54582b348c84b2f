#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix/timespec.h"

namespace ko {
namespace {

static_assert(sizeof(off_t) == sizeof(int64_t), "build with _FILE_OFFSET_BITS=64");

bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

bool IsWritingForbidden(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY;
}

PlatformStatus StatusOfErrno() {
  if (errno == ENOENT || errno == ENOTDIR) return PlatformStatus::kFileNotFound;
  if (errno == EEXIST) return PlatformStatus::kNameExists;
  return IsDiskFull(errno) ? PlatformStatus::kNoSpace : PlatformStatus::kFileFailure;
}

template <typename SystemCall>
auto Uninterrupted(SystemCall call) {
  auto answer = call();
  while (answer < 0 && errno == EINTR) answer = call();
  return answer;
}

// Runs a call that answers 0 for success.
template <typename SystemCall>
PlatformStatus Perform(SystemCall call) {
  return Uninterrupted(call) == 0 ? PlatformStatus::kOk : StatusOfErrno();
}

class PosixFile final : public SystemFile {
 public:
  PosixFile(int descriptor, bool writable) : descriptor_(descriptor), writable_(writable) {}
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;
  ~PosixFile() override {
    if (descriptor_ >= 0) close(descriptor_);
  }

  bool IsWritable() const override { return writable_; }
  std::optional<FileIdentity> Identity() const override { return identity_; }

  PlatformResult<size_t> Read(uint64_t offset, MutableByteView buffer) override {
    return Transfer(pread, offset, buffer);
  }

  PlatformResult<size_t> Write(uint64_t offset, ByteView data) override {
    return Transfer(pwrite, offset, data);
  }

  PlatformResult<uint64_t> Size() override {
    KO_ASSIGN_OR_RETURN(const struct stat facts, Facts());
    return static_cast<uint64_t>(facts.st_size);
  }

  PlatformStatus Resize(uint64_t size) override {
    return Perform([&] { return ftruncate(descriptor_, static_cast<off_t>(size)); });
  }

  PlatformStatus Sync() override {
    return Perform([&] { return fdatasync(descriptor_); });
  }

  PlatformStatus TryLock(uint64_t offset, uint64_t length, LockKind kind) override {
    return SetLock(offset, length, kind == LockKind::kShared ? F_RDLCK : F_WRLCK);
  }

  PlatformStatus Unlock(uint64_t offset, uint64_t length) override {
    return SetLock(offset, length, F_UNLCK);
  }

  // An interrupted close has closed the descriptor all the same.
  PlatformStatus Close() override {
    const bool closed = close(std::exchange(descriptor_, -1)) == 0 || errno == EINTR;
    return closed ? PlatformStatus::kOk : StatusOfErrno();
  }

  bool MayRunBeside() const override { return true; }

  PlatformResult<struct stat> Facts() const {
    struct stat facts {};
    KO_RETURN_IF_ERROR(Perform([&] { return fstat(descriptor_, &facts); }));
    return facts;
  }

  void NoteIdentity(const struct stat& facts) {
    identity_ =
        FileIdentity{static_cast<uint64_t>(facts.st_dev), static_cast<uint64_t>(facts.st_ino)};
  }

 private:
  template <typename SystemCall, typename Buffer>
  PlatformResult<size_t> Transfer(SystemCall call, uint64_t offset, Buffer buffer) const {
    size_t done = 0;
    while (done < buffer.size()) {
      const Buffer rest = buffer.subspan(done);
      const auto position = static_cast<off_t>(offset + done);
      const ssize_t count =
          Uninterrupted([&] { return call(descriptor_, rest.data(), rest.size(), position); });
      if (count < 0 && !(std::is_same_v<Buffer, ByteView> && IsDiskFull(errno))) {
        return StatusOfErrno();
      }
      if (count <= 0) break;
      done += static_cast<size_t>(count);
    }
    return done;
  }

  // Unlike the classic kind, these locks belong to the open file: two opens in one process exclude
  // each other, and closing one leaves the other's locks alone.
  PlatformStatus SetLock(uint64_t offset, uint64_t length, int16_t type) const {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = static_cast<off_t>(length);
    const PlatformStatus status = Perform([&] { return fcntl(descriptor_, F_OFD_SETLK, &lock); });
    const bool taken = !IsOk(status) && (errno == EAGAIN || errno == EACCES);
    return taken ? PlatformStatus::kRangeLocked : status;
  }

  int descriptor_;
  bool writable_;
  std::optional<FileIdentity> identity_;
};

int OpenDescriptor(const std::string& path, int access, const OpenRequest& request) {
  int flags = access | O_CLOEXEC | O_NOCTTY;
  if (request.creation != OpenRequest::Creation::kNever) flags |= O_CREAT;
  if (request.creation == OpenRequest::Creation::kAlways) flags |= O_EXCL;
  if (request.links == Links::kRefuse) flags |= O_NOFOLLOW;
  const mode_t permissions = request.audience == Audience::kOwnerOnly ? 0600 : 0666;

  // A named pipe must not hang the open. A regular file refuses the first try only while a file
  // server on this machine recalls it from a client, and that is worth the wait.
  const int descriptor =
      Uninterrupted([&] { return open(path.c_str(), flags | O_NONBLOCK, permissions); });
  if (descriptor >= 0 || errno != EWOULDBLOCK) return descriptor;
  return Uninterrupted([&] { return open(path.c_str(), flags, permissions); });
}

PlatformResult<struct stat> FactsOfPath(const std::string& path) {
  struct stat facts {};
  KO_RETURN_IF_ERROR(Perform([&] { return stat(path.c_str(), &facts); }));
  return facts;
}

class PosixFileSystem final : public FileSystem {
 public:
  PlatformResult<std::unique_ptr<SystemFile>> Open(const std::string& path,
                                                   const OpenRequest& request) override {
    bool writable = request.writing != OpenRequest::Writing::kNo;
    int descriptor = OpenDescriptor(path, writable ? O_RDWR : O_RDONLY, request);
    if (descriptor < 0 && request.writing == OpenRequest::Writing::kIfAllowed &&
        IsWritingForbidden(errno)) {
      writable = false;
      descriptor = OpenDescriptor(path, O_RDONLY, request);
    }
    if (descriptor < 0) return StatusOfErrno();

    auto file = std::make_unique<PosixFile>(descriptor, writable);
    KO_ASSIGN_OR_RETURN(const struct stat facts, file->Facts());
    if (!S_ISREG(facts.st_mode)) return PlatformStatus::kFileFailure;
    file->NoteIdentity(facts);
    return file;
  }

  PlatformResult<FileFacts> Inspect(const std::string& path) override {
    KO_ASSIGN_OR_RETURN(const struct stat facts, FactsOfPath(path));
    return FileFacts{static_cast<uint64_t>(facts.st_size), {ToMilliseconds(facts.st_mtim)}};
  }

  // Only a file's owner may change its permissions, so one that is writable is left alone.
  PlatformStatus MakeWritable(const std::string& path) override {
    KO_ASSIGN_OR_RETURN(const struct stat facts, FactsOfPath(path));
    if ((facts.st_mode & S_IWUSR) != 0) return PlatformStatus::kOk;
    return Perform([&] { return chmod(path.c_str(), (facts.st_mode & ALLPERMS) | S_IWUSR); });
  }

  PlatformStatus Remove(const std::string& path) override {
    return Perform([&] { return unlink(path.c_str()); });
  }

  PlatformStatus MakeDirectory(const std::string& path, Audience audience) override {
    const mode_t permissions = audience == Audience::kOwnerOnly ? 0700 : 0777;
    return Perform([&] { return mkdir(path.c_str(), permissions); });
  }

  PlatformStatus DeleteDirectory(const std::string& path) override {
    return Perform([&] { return rmdir(path.c_str()); });
  }

  PlatformResult<std::vector<std::string>> ListDirectory(const std::string& path) override {
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(path.c_str()), closedir);
    if (directory == nullptr) return StatusOfErrno();
    std::vector<std::string> names;
    for (errno = 0; const dirent* const entry = readdir(directory.get()); errno = 0) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    if (errno != 0) return StatusOfErrno();
    return names;
  }

  PlatformResult<uint64_t> FreeSpace(const std::string& path) override {
    struct statvfs disk {};
    KO_RETURN_IF_ERROR(Perform([&] { return statvfs(path.c_str(), &disk); }));
    return uint64_t{disk.f_bavail} * disk.f_frsize;
  }
};

}  // namespace

// Never destroyed: a program may close its sessions while it exits.
FileSystem& NativeFileSystem() {
  static FileSystem& file_system = *new PosixFileSystem;
  return file_system;
}

}  // namespace ko
