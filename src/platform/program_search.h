// Where a program that the library starts is looked for, the same on every system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ko {

// Looks beside the running program, and then in the absolute entries of PATH. A relative one would
// let whoever can write to the current directory choose the program.
std::optional<std::string> FindProgram(std::string_view name, std::string_view running_program,
                                       char list_separator, bool (*can_run)(const std::string&));

}  // namespace ko
