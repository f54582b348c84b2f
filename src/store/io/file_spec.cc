/*
 * Maps a file id and a generation to a path, the id's class giving the stem and the generation the
 * suffix, and steps generation numbers round a cycle whose length depends on the id.
 */
#include "store/io/file_spec.h"

#include <array>
#include <cinttypes>
#include <cstdio>

#include "platform/path.h"

namespace ko {
namespace {

constexpr std::string_view kMailboxTemplateName = "qvpombox.00";

std::string UserMailboxBaseName(uint32_t number) {
  // Room for "u", eight hex digits and the NUL: the format pads to seven digits, but numbers from
  // 0x10000000 up take an eighth.
  std::array<char, sizeof "u12345678"> name{};
  std::snprintf(name.data(), name.size(), "u%07" PRIx32, number);
  return name.data();
}

std::string NameSuffix(FileSpec spec) {
  if (spec.id.is_temporary()) return ".tmp";
  return (spec.generation < 10 ? ".0" : ".") + std::to_string(spec.generation);
}

std::string NameInDirectory(FileSpec spec) {
  switch (spec.id.file_class()) {
    case StoreFileClass::kDictionary:
      return "qvpodd" + NameSuffix(spec);
    case StoreFileClass::kDirectory:
      return "qvpods" + NameSuffix(spec);
    case StoreFileClass::kMailbox:
      if (!spec.id.is_user_mailbox()) return std::string(kMailboxTemplateName);
      return UserMailboxBaseName(spec.id.index()) + NameSuffix(spec);
    case StoreFileClass::kMessageIndex:
      return "qvpomi" + NameSuffix(spec);
    case StoreFileClass::kMessageText:
      return "qvpoms" + NameSuffix(spec);
    default:
      return "";
  }
}

}  // namespace

uint8_t GenerationCount(StoreFileId id) {
  if (id == kMailboxTemplateFile) return 1;
  return id == kDictionaryFile ? 2 : kLastGeneration + 1;
}

FileSpec NextGeneration(FileSpec spec) {
  // An int, compared before it is narrowed: after 99 comes 100, which is not below the count of
  // 100, so the answer is 0. The dictionary goes 0, 1, 0.
  const int next = spec.generation + 1;
  return {spec.id, static_cast<uint8_t>(next < GenerationCount(spec.id) ? next : 0)};
}

std::string BuildStoreFileName(std::string_view directory, FileSpec spec) {
  const std::string name = NameInDirectory(spec);
  // An empty name is passed on alone, so that an unknown class does not yield a path made of the
  // directory.
  return name.empty() ? name : JoinPath(directory, name);
}

}  // namespace ko
