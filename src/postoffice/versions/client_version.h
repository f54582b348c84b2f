// The nine numbers by which a program says what it is, and by which a version table admits it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "store/status.h"

namespace ko {

// What an entry of the version table does to the clients that it names.
enum class VersionKind : uint16_t {
  kMinimum = 0,  // also the kind of a client that has been admitted
  kExcluded = 1,
  kIgnored = 2,
  kMaximum = 3,  // not enforced
};

struct ClientInfo {
  VersionKind kind = VersionKind::kMinimum;
  uint16_t program = 0;
  uint16_t platform = 0;
  uint16_t major = 0;
  uint16_t minor = 0;
  uint16_t sub = 0;
  uint16_t revision = 0;
  uint16_t release = 0;
  uint16_t build = 0;
  friend constexpr bool operator==(const ClientInfo&, const ClientInfo&) = default;
};

struct PackedVersion {
  // The first word holds kind, program and platform. The second holds the rest, so that a later
  // version is a greater number.
  std::array<uint32_t, 2> words{};

  VersionKind kind() const;
  uint16_t program() const;
  uint16_t platform() const;
  uint32_t number() const { return words[1]; }
  friend constexpr bool operator==(const PackedVersion&, const PackedVersion&) = default;
};

// The status for the first field that is out of range. An ignored entry is always valid.
Status ValidateVersion(const ClientInfo& version);

// Both answer as ValidateVersion does.
Result<PackedVersion> PackVersion(const ClientInfo& version);
Result<ClientInfo> UnpackVersion(const PackedVersion& packed);

// Reads nine numbers with commas between them.
Result<ClientInfo> ParseVersionEntry(std::string_view text);

// 33430 when the entry excludes the client, 33432 when it asks for a later version.
Status CompareVersionEntry(const ClientInfo& entry, const ClientInfo& client);

}  // namespace ko
