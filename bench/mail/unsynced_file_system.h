// While one of these lives, the files that the engine opens are never synced.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/file_system.h"

namespace ko::bench {

class UnsyncedFileSystem final : public FileSystem {
 public:
  UnsyncedFileSystem() : real_(ReplaceFileSystem(*this)) {}
  UnsyncedFileSystem(const UnsyncedFileSystem&) = delete;
  UnsyncedFileSystem& operator=(const UnsyncedFileSystem&) = delete;
  ~UnsyncedFileSystem() override { ReplaceFileSystem(real_); }

  PlatformResult<std::unique_ptr<SystemFile>> Open(const std::string& path,
                                                   const OpenRequest& request) override {
    KO_ASSIGN_OR_RETURN(auto file, real_.Open(path, request));
    return std::make_unique<UnsyncedFile>(std::move(file));
  }
  PlatformResult<FileFacts> Inspect(const std::string& path) override {
    return real_.Inspect(path);
  }
  PlatformStatus MakeWritable(const std::string& path) override { return real_.MakeWritable(path); }
  PlatformStatus Remove(const std::string& path) override { return real_.Remove(path); }
  PlatformStatus MakeDirectory(const std::string& path, Audience audience) override {
    return real_.MakeDirectory(path, audience);
  }
  PlatformStatus DeleteDirectory(const std::string& path) override {
    return real_.DeleteDirectory(path);
  }
  PlatformResult<uint64_t> FreeSpace(const std::string& path) override {
    return real_.FreeSpace(path);
  }

 private:
  class UnsyncedFile final : public SystemFile {
   public:
    explicit UnsyncedFile(std::unique_ptr<SystemFile> real) : real_(std::move(real)) {}

    PlatformStatus Sync() override { return PlatformStatus::kOk; }

    bool IsWritable() const override { return real_->IsWritable(); }
    PlatformResult<size_t> Read(uint64_t offset, MutableByteView buffer) override {
      return real_->Read(offset, buffer);
    }
    PlatformResult<size_t> Write(uint64_t offset, ByteView data) override {
      return real_->Write(offset, data);
    }
    PlatformResult<uint64_t> Size() override { return real_->Size(); }
    PlatformStatus Resize(uint64_t size) override { return real_->Resize(size); }
    PlatformStatus TryLock(uint64_t offset, uint64_t length, LockKind kind) override {
      return real_->TryLock(offset, length, kind);
    }
    PlatformStatus Unlock(uint64_t offset, uint64_t length) override {
      return real_->Unlock(offset, length);
    }
    PlatformStatus Close() override { return real_->Close(); }

   private:
    std::unique_ptr<SystemFile> real_;
  };

  FileSystem& real_;
};

}  // namespace ko::bench
