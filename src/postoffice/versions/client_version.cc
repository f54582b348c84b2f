#include "postoffice/versions/client_version.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "postoffice/decimal_text.h"

namespace ko {
namespace {

// One of the eight numbers that follow the kind.
struct VersionField {
  uint16_t ClientInfo::*member;
  size_t word;
  int shift;
  uint32_t mask;
  uint16_t lowest;
  uint16_t highest;
  uint16_t any;  // in a table entry, stands for every value
  Status out_of_range;

  uint16_t Unpack(const PackedVersion& packed) const {
    return static_cast<uint16_t>(packed.words.at(word) >> shift & mask);
  }
};

constexpr int kVersionKindShift = 30;
constexpr std::array<VersionField, 8> kVersionFields{{
    {&ClientInfo::program, 0, 23, 0x7F, 1, 127, 127, Status::kBadProgram},
    {&ClientInfo::platform, 0, 13, 0x3FF, 1, 1023, 1023, Status::kBadPlatform},
    {&ClientInfo::major, 1, 28, 0xF, 6, 15, 15, Status::kBadVersion},
    {&ClientInfo::minor, 1, 24, 0xF, 0, 9, 15, Status::kBadVersion},
    {&ClientInfo::sub, 1, 20, 0xF, 0, 9, 15, Status::kBadVersion},
    {&ClientInfo::revision, 1, 13, 0x7F, 0, 99, 127, Status::kBadVersion},
    {&ClientInfo::release, 1, 11, 0x3, 0, 3, 3, Status::kBadVersion},
    {&ClientInfo::build, 1, 0, 0x7FF, 0, 999, 1023, Status::kBadVersion},
}};
constexpr VersionField kProgramField = kVersionFields[0];
constexpr VersionField kPlatformField = kVersionFields[1];

bool EntryNames(const ClientInfo& entry, const ClientInfo& client) {
  return (entry.program == client.program || entry.program == kProgramField.any) &&
         (entry.platform == client.platform || entry.platform == kPlatformField.any);
}

ClientInfo WithAnyAsLowest(ClientInfo entry) {
  for (const VersionField& field : kVersionFields) {
    if (entry.*field.member == field.any) entry.*field.member = field.lowest;
  }
  return entry;
}

// Removes a number and its comma. One that does not fit is out of every field's range.
uint16_t TakeVersionNumber(std::string_view& text) {
  constexpr uint16_t kUnfit = std::numeric_limits<uint16_t>::max();
  const std::string_view part = text.substr(0, text.find(','));
  text.remove_prefix(std::min(part.size() + 1, text.size()));
  const int32_t number = LeadingNumber(part);
  return number < 0 || number > kUnfit ? kUnfit : static_cast<uint16_t>(number);
}

}  // namespace

VersionKind PackedVersion::kind() const {
  return static_cast<VersionKind>(words[0] >> kVersionKindShift);
}

uint16_t PackedVersion::program() const { return kProgramField.Unpack(*this); }

uint16_t PackedVersion::platform() const { return kPlatformField.Unpack(*this); }

Status ValidateVersion(const ClientInfo& version) {
  if (version.kind == VersionKind::kIgnored) return Status::kOk;
  if (version.kind > VersionKind::kMaximum) return Status::kBadVersionKind;
  for (const VersionField& field : kVersionFields) {
    const uint16_t value = version.*field.member;
    if (value != field.any && (value < field.lowest || value > field.highest)) {
      return field.out_of_range;
    }
  }
  return Status::kOk;
}

Result<PackedVersion> PackVersion(const ClientInfo& version) {
  KO_RETURN_IF_ERROR(ValidateVersion(version));
  PackedVersion packed{{static_cast<uint32_t>(version.kind) << kVersionKindShift, 0}};
  for (const VersionField& field : kVersionFields) {
    packed.words.at(field.word) |= (version.*field.member & field.mask) << field.shift;
  }
  return packed;
}

Result<ClientInfo> UnpackVersion(const PackedVersion& packed) {
  ClientInfo version{.kind = packed.kind()};
  for (const VersionField& field : kVersionFields) version.*field.member = field.Unpack(packed);
  KO_RETURN_IF_ERROR(ValidateVersion(version));
  return version;
}

Result<ClientInfo> ParseVersionEntry(std::string_view text) {
  if (std::count(text.begin(), text.end(), ',') != std::ssize(kVersionFields)) {
    return Status::kBadVersionEntry;
  }
  ClientInfo entry{.kind = static_cast<VersionKind>(TakeVersionNumber(text))};
  for (const VersionField& field : kVersionFields) entry.*field.member = TakeVersionNumber(text);
  KO_RETURN_IF_ERROR(ValidateVersion(entry));
  return entry;
}

Status CompareVersionEntry(const ClientInfo& entry, const ClientInfo& client) {
  const bool is_minimum = entry.kind == VersionKind::kMinimum;
  if (!is_minimum && entry.kind != VersionKind::kExcluded) return Status::kOk;
  if (!EntryNames(entry, client)) return Status::kOk;

  KO_ASSIGN_OR_RETURN(const auto limit, PackVersion(is_minimum ? WithAnyAsLowest(entry) : entry));
  KO_ASSIGN_OR_RETURN(const auto actual, PackVersion(client));
  if (is_minimum) return actual.number() < limit.number() ? Status::kVersionTooOld : Status::kOk;
  return actual.number() == limit.number() ? Status::kVersionExcluded : Status::kOk;
}

}  // namespace ko
