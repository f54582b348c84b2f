// Steps that the tests of the page layer share. Each one fails the test if it does not work.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/io/file_lock.h"
#include "store/pages/file_growth.h"
#include "store/pages/logical_space.h"
#include "support/sample_bytes.h"
#include "support/scoped_environment.h"
#include "support/store_fixture.h"

namespace ko::test {

// Where record space ends in a new file.
inline constexpr uint32_t kNewFileEnd = 488;

inline uint32_t AppendBytes(StoreFile& file, ByteView bytes) {
  const auto offset = ExtendStoreFile(file, static_cast<uint32_t>(bytes.size()), Placement::kBlock);
  EXPECT_OK(offset);
  EXPECT_OK(WriteFileBytes(file, offset.value_or(0), bytes));
  return offset.value_or(0);
}

inline uint32_t CommitBytes(StoreFile& file, ByteView bytes) {
  EXPECT_OK(AcquireFileLock(file));
  const uint32_t offset = AppendBytes(file, bytes);
  EXPECT_OK(ReleaseFileLock(file));
  return offset;
}

inline Result<Bytes> BytesAt(StoreFile& file, uint32_t offset, size_t size) {
  Bytes bytes(size);
  KO_RETURN_IF_ERROR(ReadFileBytes(file, offset, bytes));
  return bytes;
}

// Has a temporary directory of its own, in which swap files appear.
class PageLayerTest : public StoreTest {
 protected:
  static constexpr const char* kIndexName = "qvpomi.00";

  StoreFile& OpenWithSmallCache() { return OpenIndexFile({.cache_pages = 7}); }
  std::vector<std::string> SwapFiles() const { return ListDirectory(temp_.path()); }

  TempDirectory temp_;
  ScopedEnvironment environment_{"TMP", temp_.path()};
};

}  // namespace ko::test
