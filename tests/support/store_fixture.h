// Store files with a key and a header but no indexes, in a temporary directory: enough for tests of
// locks and pages.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "store/io/file_spec.h"
#include "store/io/store_file.h"
#include "store/post_office_handle.h"
#include "support/fake_clock.h"
#include "support/faulty_file_system.h"
#include "support/require_step.h"
#include "support/status_matchers.h"
#include "support/temp_directory.h"

namespace ko::test {

// On the real clock and file system, as processes that wait for each other need it. A step of the
// set-up that fails throws, which ends the test.
class StoreDirectory : public TempDirectory {
 public:
  using TempDirectory::PathOf;
  std::string PathOf(FileSpec spec) const { return BuildStoreFileName(path(), spec); }

  // Any file but a user's mailbox. The text file gets no header.
  void CreateStoreFile(FileSpec spec) const;

  // Copies generation `from` to `to`, and marks `from` superseded, without taking its lock.
  void Supersede(FileSpec from, uint8_t to) const;
  void MarkSuperseded(FileSpec spec) const;

  // A handle on this directory, which lives as long as this object unless it is closed. An empty
  // block gives a bare handle.
  PostOfficeHandle& NewHandle(PostOfficeOpenBlock block = {});
  void CloseHandle(PostOfficeHandle& post_office);

  // The lines of the trouble log, without their line ends.
  std::vector<std::string> TroubleLines() const;

 private:
  std::vector<std::unique_ptr<PostOfficeHandle>> handles_;
};

// AttachStoreFile that has to succeed.
StoreFile& Attach(PostOfficeHandle& post_office, FileSpec spec);

// Whether another process could lock the file now.
bool LockIsFree(const std::string& path);

// A directory with generation 0 of the dictionary and of the message index, on a fake clock and a
// file system that takes faults.
class StoreTest : public testing::Test {
 protected:
  StoreTest();

  // The message index, through a new handle that has the post-office key.
  StoreFile& OpenIndexFile(const PostOfficeOpenBlock& block = {});

  bool IndexLockIsFree() const { return LockIsFree(store_.PathOf(FileSpec{kMessageIndexFile})); }

  FakeClock clock_;
  FaultyFileSystem faults_;
  StoreDirectory store_;
};

}  // namespace ko::test
