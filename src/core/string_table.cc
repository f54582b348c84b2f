#include "core/string_table.h"

#include <map>
#include <string>

#include "platform/host.h"

namespace ko {

std::string_view LoadStringA(StringId id) {
  // Never destroyed: a program may close its sessions while it exits.
  static const auto& texts = *new std::map<StringId, std::string>{
#define KO_STRING(name, id, text) {StringId::name, ResourceString(id).value_or(text)},
#include "core/strings.inc"
#undef KO_STRING
  };
  const auto found = texts.find(id);
  return found != texts.end() ? std::string_view{found->second} : std::string_view{};
}

}  // namespace ko
