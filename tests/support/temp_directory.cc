/*
 * Gives each test a directory of its own that is removed with the object, and helpers that read,
 * write and damage whole files. The members take names within the directory and pass full paths to
 * the free functions. Reading, writing and flipping report a failure through EXPECT_TRUE, so the
 * test fails but runs on.
 */
#include "support/temp_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/path.h"
#include "platform/random.h"

namespace ko::test {

namespace fs = std::filesystem;

TempDirectory::TempDirectory() {
  const std::string parent = fs::absolute(fs::temp_directory_path()).string();
  do {
    // create_directory answers false for a directory that exists, so a name already taken leads to
    // another draw.
    path_ = JoinPath(parent, "ko-test-" + std::to_string(RandomU32()));
  } while (!fs::create_directory(path_));
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  // The form with an error code does not throw for file system errors, which would end the process
  // in a destructor.
  fs::remove_all(path_, ignored);
}

std::string TempDirectory::PathOf(std::string_view name) const { return JoinPath(path_, name); }

bool TempDirectory::Has(std::string_view name) const { return fs::exists(PathOf(name)); }

std::string TempDirectory::Read(std::string_view name) const { return ReadWholeFile(PathOf(name)); }

void TempDirectory::Write(std::string_view name, std::string_view content) const {
  WriteWholeFile(PathOf(name), content);
}

TempDirectory::Files TempDirectory::ReadAllFiles() const {
  Files files;
  for (const std::string& name : ListDirectory(path_)) files[name] = Read(name);
  return files;
}

void TempDirectory::RestoreFiles(const Files& files) const {
  for (const std::string& name : ListDirectory(path_)) {
    if (!files.contains(name)) fs::remove(PathOf(name));
  }
  for (const auto& [name, content] : files) Write(name, content);
}

std::string ReadWholeFile(const std::string& path) {
  // Opened at its end, so that tellg gives the size. A file that cannot be opened gives an empty
  // string.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  std::string content(file ? static_cast<size_t>(file.tellg()) : 0, '\0');
  file.seekg(0).read(content.data(), std::ssize(content));
  EXPECT_TRUE(file) << "cannot read " << path;
  return content;
}

void WriteWholeFile(const std::string& path, std::string_view content) {
  std::ofstream file(path, std::ios::binary);
  // Flushed before the check, so that a failed write shows in the stream's state.
  file.write(content.data(), std::ssize(content)).flush();
  EXPECT_TRUE(file) << "cannot write " << path;
}

void FlipByte(const std::string& path, uint64_t offset) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  const auto position = static_cast<std::streamoff>(offset);
  // Past the end, get fails and the later calls write nothing. Otherwise all eight bits change,
  // 0x0F to 0xF0, and a second flip restores the byte.
  const int byte = file.seekg(position).get();
  file.seekp(position).put(static_cast<char>(~byte)).flush();
  EXPECT_TRUE(file) << "cannot change byte " << offset << " of " << path;
}

void CutFile(const std::string& path, uint64_t size) { fs::resize_file(path, size); }

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator promises no order; sorting makes the result the same each time.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace ko::test
