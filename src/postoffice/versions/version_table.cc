#include "postoffice/versions/version_table.h"

#include <cstddef>

#include "platform/ascii.h"
#include "platform/path.h"
#include "postoffice/decimal_text.h"
#include "postoffice/versions/profile_file.h"
#include "store/io/io_paths.h"
#include "store/post_office_open_block.h"

namespace ko {
namespace {

// A section whose keys are numbered from 1. The first number that is missing ends it.
struct NumberedList {
  std::string_view section;
  std::string_view key_stem;
  size_t max_value_length;
};

constexpr NumberedList kVersionList{"VERSIONS", "VERSION", 79};
constexpr NumberedList kProgramList{"PROGRAMS", "PROGRAM", 511};
constexpr NumberedList kPlatformList{"PLATFORMS", "PLATFORM", 511};
constexpr std::string_view kEndOfList = "NOT DEFINED";

// What is left of a program's name when the platform's would get less than three characters.
constexpr size_t kShortProgramName = 10;

Result<ProfileFile> ReadVersionTable(std::string_view directory) {
  return ProfileReadFile(JoinPath(directory, kVersionTableName));
}

std::string ListValue(const ProfileFile& table, const NumberedList& list, int number) {
  return table.ProfileGetString(list.section, std::string(list.key_stem) + std::to_string(number),
                                kEndOfList, list.max_value_length);
}

Status CheckAgainstEntries(const ProfileFile& table, const ClientInfo& client) {
  for (int number = 1;; ++number) {
    const std::string value = ListValue(table, kVersionList, number);
    if (EqualsIgnoringAsciiCase(value, kEndOfList)) return Status::kOk;
    KO_ASSIGN_OR_RETURN(const ClientInfo entry, ParseVersionEntry(value));
    KO_RETURN_IF_ERROR(CompareVersionEntry(entry, client));
  }
}

std::string ListedName(const ProfileFile& table, const NumberedList& list, uint16_t wanted) {
  for (int number = 1;; ++number) {
    const std::string value = ListValue(table, list, number);
    if (value == kEndOfList) return {};
    const size_t comma = value.find(',');
    if (comma != std::string::npos && LeadingNumber(value.substr(comma + 1)) == wanted) {
      return value.substr(0, comma).substr(0, ClientIdentity::kMaxApplication);
    }
  }
}

std::string VersionDigits(const ClientInfo& version) {
  std::string digits;
  for (const uint16_t part : {version.major, version.minor, version.sub, version.revision,
                              version.release, version.build}) {
    digits += std::to_string(part);
  }
  return digits.substr(0, ClientIdentity::kMaxVersion);
}

}  // namespace

Result<bool> VersionTableExists(std::string_view directory) {
  return IoFileExists(JoinPath(directory, kVersionTableName));
}

Result<PackedVersion> CheckClientVersion(std::string_view directory, ClientInfo client) {
  client.kind = VersionKind::kMinimum;
  KO_ASSIGN_OR_RETURN(const PackedVersion packed, PackVersion(client));
  const Result<ProfileFile> table = ReadVersionTable(directory);
  if (table.status() == Status::kFileNotFound) return packed;
  KO_RETURN_IF_ERROR(table);
  KO_RETURN_IF_ERROR(CheckAgainstEntries(*table, client));
  return packed;
}

Result<std::string> LookupVersionName(VersionName what, std::string_view directory,
                                      const PackedVersion& version) {
  KO_ASSIGN_OR_RETURN(const ClientInfo client, UnpackVersion(version));
  if (what == VersionName::kDigits) return VersionDigits(client);
  KO_ASSIGN_OR_RETURN(const ProfileFile table, ReadVersionTable(directory));
  return what == VersionName::kProgram ? ListedName(table, kProgramList, client.program)
                                       : ListedName(table, kPlatformList, client.platform);
}

Status FillIdentityStrings(PostOfficeOpenBlock& block) {
  KO_RETURN_IF_ERROR(VersionTableExists(block.directory));
  ClientIdentity& client = block.client;
  const auto name_of = [&](VersionName what) {
    return LookupVersionName(what, block.directory, PackedVersion{client.client_words});
  };
  if (client.application.empty()) {
    KO_ASSIGN_OR_RETURN(const std::string program, name_of(VersionName::kProgram));
    KO_ASSIGN_OR_RETURN(const std::string platform, name_of(VersionName::kPlatform));
    client.application = (program.substr(0, kShortProgramName) + "-" + platform)
                             .substr(0, ClientIdentity::kMaxApplication);
  }
  if (client.version.empty()) {
    KO_ASSIGN_OR_RETURN(client.version, name_of(VersionName::kDigits));
  }
  return Status::kOk;
}

}  // namespace ko
