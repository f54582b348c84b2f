// A file system that stands in for the one in use for as long as it lives, and passes every call on
// to it. Those built on it change only what they need.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace ko::test {

class LayeredFileSystem : public FileSystem {
 public:
  LayeredFileSystem() : below_(ReplaceFileSystem(*this)) {}
  LayeredFileSystem(const LayeredFileSystem&) = delete;
  LayeredFileSystem& operator=(const LayeredFileSystem&) = delete;
  ~LayeredFileSystem() override { ReplaceFileSystem(below_); }

  PlatformResult<std::unique_ptr<SystemFile>> Open(const std::string& path,
                                                   const OpenRequest& request) override {
    KO_ASSIGN_OR_RETURN(auto file, below_.Open(path, request));
    return Wrap(std::move(file));
  }
  PlatformResult<FileFacts> Inspect(const std::string& path) override {
    return below_.Inspect(path);
  }
  PlatformStatus MakeWritable(const std::string& path) override {
    return below_.MakeWritable(path);
  }
  PlatformStatus Remove(const std::string& path) override { return below_.Remove(path); }
  PlatformStatus MakeDirectory(const std::string& path, Audience audience) override {
    return below_.MakeDirectory(path, audience);
  }
  PlatformStatus DeleteDirectory(const std::string& path) override {
    return below_.DeleteDirectory(path);
  }
  PlatformResult<std::vector<std::string>> ListDirectory(const std::string& path) override {
    return below_.ListDirectory(path);
  }
  PlatformResult<uint64_t> FreeSpace(const std::string& path) override {
    return below_.FreeSpace(path);
  }

 protected:
  // An open file of the file system below, with every call passed on.
  class LayeredFile : public SystemFile {
   public:
    explicit LayeredFile(std::unique_ptr<SystemFile> below) : below_(std::move(below)) {}

    bool IsWritable() const override { return below_->IsWritable(); }
    std::optional<FileIdentity> Identity() const override { return below_->Identity(); }
    PlatformResult<size_t> Read(uint64_t offset, MutableByteView buffer) override {
      return below_->Read(offset, buffer);
    }
    PlatformResult<size_t> Write(uint64_t offset, ByteView data) override {
      return below_->Write(offset, data);
    }
    PlatformResult<uint64_t> Size() override { return below_->Size(); }
    PlatformStatus Resize(uint64_t size) override { return below_->Resize(size); }
    PlatformStatus Sync() override { return below_->Sync(); }
    PlatformStatus TryLock(uint64_t offset, uint64_t length, LockKind kind) override {
      return below_->TryLock(offset, length, kind);
    }
    PlatformStatus Unlock(uint64_t offset, uint64_t length) override {
      return below_->Unlock(offset, length);
    }
    PlatformStatus Close() override { return below_->Close(); }

   protected:
    const SystemFile& below() const { return *below_; }

   private:
    std::unique_ptr<SystemFile> below_;
  };

  // The file that this file system hands out for one that the file system below has opened.
  virtual std::unique_ptr<SystemFile> Wrap(std::unique_ptr<SystemFile> file) = 0;

 private:
  FileSystem& below_;
};

}  // namespace ko::test
