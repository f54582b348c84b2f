// Paths as the system spells them. They are bytes, and are never converted.
#pragma once

#include <string>
#include <string_view>

namespace ko {

char PathSeparator();

// Adds a separator unless there is one at the end. The empty path, which stands for the current
// directory, stays empty.
std::string WithTrailingSeparator(std::string_view directory);

// Cuts the separators at the end, but leaves the root its own.
std::string_view WithoutTrailingSeparator(std::string_view directory);

std::string JoinPath(std::string_view directory, std::string_view name);

// What follows the last separator.
std::string_view LastName(std::string_view path);

// All that comes before LastName, with its separator; empty for a bare name.
std::string_view DirectoryOf(std::string_view path);

// Compares the spellings, with or without case as the system does.
bool IsSamePath(std::string_view a, std::string_view b);

bool IsAbsolutePath(std::string_view path);

// Puts the current directory before a relative path. If there is none, the path stays as it is.
std::string AbsolutePath(std::string_view path);

}  // namespace ko
