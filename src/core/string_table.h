// The library's own texts: names of folders, and labels in the messages that it writes itself.
#pragma once

#include <cstdint>
#include <string_view>

namespace ko {

enum class StringId : uint8_t {
#define KO_STRING(name, id, text) name = (id),
#include "core/strings.inc"
#undef KO_STRING
};

// The text, in the process's code page.
std::string_view LoadStringA(StringId id);

}  // namespace ko
