#include "core/streams/file_stream.h"

#include <utility>

#include "core/session/session.h"
#include "core/values/hex_text.h"
#include "platform/file_names.h"
#include "platform/path.h"

namespace ko {

FileStream::FileStream(Session& session, std::string_view name, FileLocation location)
    : StreamBase(session), path_(MakePath(session, name, location)) {}

FileStream::FileStream(Session& session, uint32_t number, uint16_t index, FileLocation location)
    : FileStream(session, MakeWorkFileName(number, index), location) {}

std::string FileStream::MakePath(const Session& session, std::string_view name,
                                 FileLocation location) {
  switch (location) {
    case FileLocation::kTempDirectory:
      return JoinPath(session.TempDirectory(), name);
    case FileLocation::kPostOfficeDirectory:
      return JoinPath(session.PostOfficePath(), name);
    case FileLocation::kAsGiven:
      break;
  }
  return std::string(name);
}

std::string FileStream::MakeWorkFileName(uint32_t number, uint16_t index) {
  return NumberToHexText(number) + (index < 10 ? ".S0" : ".S") + std::to_string(index);
}

ApiError FileStream::Open(OpenMode mode) { return MapStatusToApiError(OpenShared(mode)); }

PlatformStatus FileStream::OpenShared(OpenMode mode) {
  KO_RETURN_IF_ERROR(OpenFileTable::Release(std::move(share_)));
  mode_ = mode;
  KO_ASSIGN_OR_RETURN(share_, session().GetOpenFileTable().ShareOpen(path_, mode));
  return PlatformStatus::kOk;
}

ApiError FileStream::Create(OpenMode mode) {
  KO_RETURN_IF_ERROR(OpenFileTable::Release(std::move(share_)));
  mode_ = mode;
  KO_ASSIGN_OR_RETURN(File file, qFileCreate(path_, mode));
  share_ = session().GetOpenFileTable().Register(path_, std::move(file));
  return ApiError::kOk;
}

ApiError FileStream::Close() {
  return MapStatusToApiError(OpenFileTable::Release(std::move(share_)));
}

Transfer FileStream::ReadHere(MutableByteView buffer) {
  const PlatformResult<size_t> count = file().qFileRead(buffer);
  return {count.value_or(0), MapStatusToApiError(count.status())};
}

Transfer FileStream::WriteHere(ByteView data) {
  const PlatformResult<size_t> count = file().qFileWrite(data);
  if (!count.ok()) return {.error = MapStatusToApiError(count.status())};
  return {*count, *count == data.size() ? ApiError::kOk : ApiError::kShortWrite};
}

ApiError FileStream::Flush() { return MapStatusToApiError(file().qFileFlush()); }

ApiResult<uint32_t> FileStream::Seek(uint32_t selector, int64_t offset, SeekOrigin origin) {
  if (origin == SeekOrigin::kStart) offset += selector;
  KO_ASSIGN_OR_RETURN(const uint32_t position, file().qFileSeek(offset, origin));
  return position;
}

ApiResult<uint32_t> FileStream::Size() {
  KO_ASSIGN_OR_RETURN(const uint32_t size, file().qFileGetSize());
  return size;
}

ApiError FileStream::SetSize(uint32_t size) {
  return MapStatusToApiError(file().qFileSetSize(size));
}

ApiResult<uint32_t> FileStream::DiskFree() {
  KO_ASSIGN_OR_RETURN(const uint32_t free, qFileGetDiskFree(DirectoryOf(AbsolutePath(path_))));
  return free;
}

ApiError FileStream::Remove() { return MapStatusToApiError(qFileRemove(path_)); }

}  // namespace ko
