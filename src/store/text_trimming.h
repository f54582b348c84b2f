// Removing runs of one character from a text, in place. Each function answers its text.
#pragma once

#include <string>

namespace ko {

std::string& TrimLeadingChar(std::string& text, char character);
std::string& TrimTrailingChar(std::string& text, char character);

// At both ends.
std::string& TrimChar(std::string& text, char character);

// Leaves one character of every run.
std::string& CollapseRepeatedChar(std::string& text, char character);

}  // namespace ko
