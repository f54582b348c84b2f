// The calls on a plain file that the caller names.

#include <optional>

#include "api/caller_arguments.h"
#include "api/export_frame.h"
#include "core/session/session.h"
#include "core/streams/file_stream.h"
#include "ko/file_calls.h"
#include "platform/file_names.h"

namespace ko {
namespace {

class CallerFile final : public Handle {
 public:
  CallerFile(Session& session, std::string_view path) : stream_(session, path) {}

  FileStream& stream() { return stream_; }

 private:
  FileStream stream_;
};

// A word that is none of the named modes is taken as one of the platform's.
std::optional<OpenMode> OpenModeOfCaller(uint32_t mode) {
  switch (mode) {
    case KO_FILE_READ:
      return kOpenExclusiveRead;
    case KO_FILE_READ_WRITE:
      return kOpenExclusiveReadWrite;
    case KO_FILE_READ | KO_FILE_SHARED:
      return kOpenSharedRead;
    case KO_FILE_READ_WRITE | KO_FILE_SHARED:
      return kOpenSharedReadWrite;
    default:
      return OpenModeFromBits(mode);
  }
}

ApiResult<std::unique_ptr<CallerFile>> OpenCallerFile(Session& session, std::string_view name,
                                                      uint32_t mode_word) {
  const std::optional<OpenMode> mode = OpenModeOfCaller(mode_word & ~KO_FILE_CREATE);
  if (!mode || name.size() <= KO_FILE_NAME_PREFIX_LENGTH) return ApiError::kFailed;
  auto file = std::make_unique<CallerFile>(session, name.substr(KO_FILE_NAME_PREFIX_LENGTH));
  if ((mode_word & KO_FILE_CREATE) != 0) KO_RETURN_IF_ERROR(file->stream().Create(*mode));
  KO_RETURN_IF_ERROR(file->stream().Open(*mode));
  return file;
}

}  // namespace

extern "C" {

KoHandle KO_CALL KoFileOpen(KoHandle session, const char* name, uint32_t mode) {
  return AnswerHandle(
      session, [&](Session& self) { return OpenCallerFile(self, OptionalText(name), mode); });
}

KoError KO_CALL KoFileClose(KoHandle file) {
  return AnswerClosing(
      file, [](CallerFile& self) { return self.stream().Close(); }, ApiError::kBadFile);
}

uint32_t KO_CALL KoFileRead(KoHandle file, void* buffer, uint32_t length) {
  return AnswerCount(
      file, [&](CallerFile& self) { return ReadForCaller(self.stream(), buffer, length); });
}

uint32_t KO_CALL KoFileWrite(KoHandle file, const void* data, uint32_t length) {
  return AnswerCount(file,
                     [&](CallerFile& self) { return WriteForCaller(self.stream(), data, length); });
}

uint32_t KO_CALL KoFileSeek(KoHandle file, int32_t offset, uint16_t origin) {
  return AnswerNumber(file, [&](CallerFile& self) -> ApiResult<uint32_t> {
    KO_ASSIGN_OR_RETURN(const SeekOrigin from, CallerSeekOrigin(origin));
    return self.stream().Seek(0, offset, from);
  });
}

uint32_t KO_CALL KoFileSize(KoHandle file) {
  return AnswerNumber(file, [](CallerFile& self) -> ApiResult<uint32_t> {
    KO_ASSIGN_OR_RETURN(const uint32_t size, qFileGetSize(self.stream().Path()));
    return size;
  });
}

uint32_t KO_CALL KoFileSpace(KoHandle file) {
  return AnswerNumber(file, [](CallerFile& self) { return self.stream().DiskFree(); });
}

}  // extern "C"
}  // namespace ko
