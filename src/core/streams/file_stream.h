// A stream over an ordinary file: a caller's, an archive, or a work file of the session.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/streams/open_file_table.h"
#include "core/streams/stream_base.h"

namespace ko {

enum class FileLocation : uint8_t {
  kAsGiven = 0,  // the name is the whole path
  kTempDirectory = 1,
  kPostOfficeDirectory = 2,
};

// A new stream only knows its path. Destroying an open one closes it, but only Close tells whether
// all that was written has arrived. A write that the disk has no room for answers -3.
class FileStream : public StreamBase {
 public:
  FileStream(Session& session, std::string_view name,
             FileLocation location = FileLocation::kAsGiven);
  // A numbered work file, such as 000012AB.S03.
  FileStream(Session& session, uint32_t number, uint16_t index, FileLocation location);

  const std::string& Path() const { return path_; }
  OpenMode Mode() const { return mode_; }
  bool is_open() const { return share_ != nullptr; }

  StreamKind Kind() const override { return StreamKind::kFile; }

  // Opening joins another stream of the session that has the file open in the same mode. Creating
  // never does, and empties an existing file. Both close what the stream had open before.
  ApiError Open(OpenMode mode) override;
  ApiError Create(OpenMode mode) override;
  ApiError Close() override;
  // Open with the platform's own answer, which tells a missing file from other failures.
  PlatformStatus OpenShared(OpenMode mode);

  ApiError Flush() override;
  ApiResult<uint32_t> Seek(uint32_t selector, int64_t offset, SeekOrigin origin) override;
  ApiResult<uint32_t> Size() override;
  ApiError SetSize(uint32_t size) override;

  // Of the disk that holds the file, or would hold it.
  ApiResult<uint32_t> DiskFree() override;
  // Fails while the file is open anywhere.
  ApiError Remove() override;

 protected:
  File& file() { return share_ ? share_->file : no_file_; }

 private:
  static std::string MakePath(const Session& session, std::string_view name, FileLocation location);
  static std::string MakeWorkFileName(uint32_t number, uint16_t index);

  Transfer ReadHere(MutableByteView buffer) override;
  Transfer WriteHere(ByteView data) override;

  std::string path_;
  OpenMode mode_ = kOpenSharedRead;
  OpenFileTable::Share share_;
  File no_file_;  // stands in while the stream is closed, and fails every call
};

}  // namespace ko
