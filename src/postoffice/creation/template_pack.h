// The template pack: a table, and after it the images of the files of an empty post office.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/io/io_handle.h"
#include "store/status.h"
#include "store/store_file_id.h"

namespace ko {

inline constexpr std::string_view kTemplatePackName = "QVPOPACK";

// The table is a 16-bit count and that many entries.
inline constexpr uint32_t kPackCountSize = 2;
inline constexpr uint32_t kPackEntrySize = 32;
inline constexpr size_t kPackNameSize = 20;

struct PackEntry {
  std::string name;  // of the file in the new post office
  StoreFileId file;  // null for one that is no store file
  uint32_t offset = 0;
  uint32_t length = 0;
};

class TemplatePack {
 public:
  // Checks the whole table. A missing pack, or a name that is not a plain file name, answers 33401;
  // a table or an image that the pack is too short for, 33294.
  static Result<TemplatePack> Open(std::string_view template_directory);

  const std::vector<PackEntry>& entries() const { return entries_; }

  // Writes an entry's file. A store file gets a new key from the seed text.
  Status WriteTemplateFile(const PackEntry& entry, const std::string& path,
                           std::string_view seed_text);

 private:
  TemplatePack(IoHandle file, std::vector<PackEntry> entries)
      : file_(std::move(file)), entries_(std::move(entries)) {}

  IoHandle file_;
  std::vector<PackEntry> entries_;
};

}  // namespace ko
