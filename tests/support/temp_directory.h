// A directory for one test's files, and plain access to files that bypasses the engine's file
// system, its open modes and its injected faults.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ko::test {

// A new, empty directory, which is removed with all that is in it.
class TempDirectory {
 public:
  TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  ~TempDirectory();

  // Absolute, and without a separator at the end.
  const std::string& path() const { return path_; }
  std::string PathOf(std::string_view name) const;

  bool Has(std::string_view name) const;
  std::string Read(std::string_view name) const;
  void Write(std::string_view name, std::string_view content) const;

  // The contents by name: a state to which each round of a sweep can go back.
  using Files = std::map<std::string, std::string>;
  Files ReadAllFiles() const;
  void RestoreFiles(const Files& files) const;

 private:
  std::string path_;
};

// These fail the test when they cannot do their work.
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, std::string_view content);
void FlipByte(const std::string& path, uint64_t offset);
void CutFile(const std::string& path, uint64_t size);

// The names in a directory, sorted.
std::vector<std::string> ListDirectory(const std::string& path);

}  // namespace ko::test
