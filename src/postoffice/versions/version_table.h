// The post office's version table: which clients may use it, and what programs and platforms are
// called in lock stamps and log lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "postoffice/versions/client_version.h"
#include "store/status.h"

namespace ko {

struct PostOfficeOpenBlock;

inline constexpr std::string_view kVersionTableName = "qvver.tb";

Result<bool> VersionTableExists(std::string_view directory);

// The packed form of a client that the table admits, which is what OpenPostOffice asks for. The
// client's own kind does not matter. Without a table every valid client is admitted; a malformed
// entry refuses all with its own status.
Result<PackedVersion> CheckClientVersion(std::string_view directory, ClientInfo client);

enum class VersionName : uint8_t { kPlatform, kProgram, kDigits };

// At most 14 characters, and empty for a program or platform that the table does not list.
Result<std::string> LookupVersionName(VersionName what, std::string_view directory,
                                      const PackedVersion& version);

// Fills the block's application and version texts, where they are empty, from its packed version.
Status FillIdentityStrings(PostOfficeOpenBlock& block);

}  // namespace ko
