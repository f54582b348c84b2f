// What the page layer adds to moving a page in memory and to putting one on the disk.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>

#include "bench/measure.h"
#include "store/io/file_lock.h"
#include "store/io/io_handle.h"
#include "store/pages/check_value.h"
#include "store/pages/header_page.h"
#include "store/pages/page_transfer.h"
#include "store/pages/text_file.h"
#include "support/sample_bytes.h"
#include "support/store_fixture.h"

namespace ko::bench {
namespace {

constexpr uint32_t kRunSize = 256 * kPageSize;
constexpr int kRunsInARound = 256;
constexpr int kCommitsInARound = 200;

double SecondsPerPage(const std::function<void()>& pass_over_run) {
  const double seconds = MedianSeconds([&] {
    for (int i = 0; i < kRunsInARound; ++i) pass_over_run();
  });
  return seconds / kRunsInARound / (kRunSize / double{kPageSize});
}

void MeasureCipher(const CipherState& cipher) {
  const Bytes source = test::NoiseBytes(kRunSize);
  Bytes run = source;
  const auto page_by_page = [&](auto work) {
    return SecondsPerPage([&] {
      for (uint32_t at = 0; at < kRunSize; at += kPageSize) {
        work(at, MutableByteView(run).subspan(at, kPageSize));
      }
    });
  };
  const double copy = page_by_page(
      [&](uint32_t at, MutableByteView page) { CopyBytes(ByteView(source).subspan(at), page); });
  const auto report = [copy](std::string_view work, double seconds) {
    ReportRatio(work, seconds, "copy a page", copy);
    std::printf("    %.0f MiB/s\n", kPageSize / seconds / (1 << 20));
  };

  const CipherState with_rounds = TextFileCipher(cipher);
  report("check value of a page",
         page_by_page([](uint32_t, MutableByteView page) { SetPageCheckValue(page); }));
  report("check and encipher a page",
         page_by_page([&](uint32_t at, MutableByteView page) { SealPage(cipher, at, page); }));
  report("check and encipher a mailbox page",
         page_by_page([&](uint32_t at, MutableByteView page) { SealPage(with_rounds, at, page); }));
  report("encipher a text page in a run",
         SecondsPerPage([&] { EncryptBuffer(with_rounds, run, 0); }));
}

void MeasureCommit(const test::StoreDirectory& store, StoreFile& file) {
  IoHandle plain = Must(IoCreateFile(store.PathOf("plain"), kOpenExclusiveReadWrite));
  const Bytes page = test::NoiseBytes(kPageSize);
  const double write = MedianSeconds([&] {
    for (int i = 0; i < kCommitsInARound; ++i) {
      Must(IoWrite(plain, page, 0));
      Must(IoFlush(plain));
    }
  });
  const double commit = MedianSeconds([&] {
    for (uint32_t i = 0; i < kCommitsInARound; ++i) {
      Must(AcquireFileLock(file));
      Must(SetHeaderField(file, FieldTag::kDeletedBytes, i));
      Must(ReleaseFileLock(file));
    }
  });
  ReportRatio("lock, commit one page, unlock", commit / kCommitsInARound, "write and sync a page",
              write / kCommitsInARound);
}

}  // namespace
}  // namespace ko::bench

int main() {
  const ko::FileSpec spec{ko::kMessageIndexFile};
  ko::test::StoreDirectory store;
  store.CreateStoreFile(spec);
  ko::StoreFile& file = ko::test::Attach(store.NewHandle(), spec);
  ko::bench::MeasureCipher(file.cipher());
  ko::bench::MeasureCommit(store, file);
}
