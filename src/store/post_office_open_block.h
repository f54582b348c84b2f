// What a PostOfficeHandle is made from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ko {

inline constexpr size_t kMaxDirectoryLength = 259;

// Who has the post office open. The handle cuts the texts to these lengths.
struct ClientIdentity {
  static constexpr size_t kMaxCallerName = 17;
  static constexpr size_t kMaxApplication = 14;
  static constexpr size_t kMaxVersion = 14;

  std::string caller_name;
  std::string application;                 // program and platform
  std::string version;                     // hexadecimal digits
  std::array<uint32_t, 2> client_words{};  // the packed version
};

struct PostOfficeOpenFlags {
  // Take the key, code page and language from the dictionary file, and start the statistics and
  // the text library. Without this the handle is bare, and touches no file.
  bool full_open = false;
  // These four and deferred_writes become the PostOfficeModeFlags of the same names.
  bool exclusive = false;
  bool read_only = false;
  bool tolerate_checksum_errors = false;
  bool check_mode = false;
  bool deferred_writes = true;
};

struct PostOfficeOpenBlock {
  std::string directory;          // without a separator at its end
  uint16_t cache_pages = 0;       // 7 to 127; 0 means 64
  uint16_t location_entries = 0;  // of the record location cache; 0 means 128
  uint16_t location_buckets = 0;  // 0 means 64
  ClientIdentity client;
  PostOfficeOpenFlags flags;
};

}  // namespace ko
