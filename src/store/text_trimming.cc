#include "store/text_trimming.h"

#include <algorithm>

namespace ko {

std::string& TrimLeadingChar(std::string& text, char character) {
  return text.erase(0, text.find_first_not_of(character));
}

std::string& TrimTrailingChar(std::string& text, char character) {
  while (text.ends_with(character)) text.pop_back();
  return text;
}

std::string& TrimChar(std::string& text, char character) {
  return TrimTrailingChar(TrimLeadingChar(text, character), character);
}

std::string& CollapseRepeatedChar(std::string& text, char character) {
  const auto repeats = [character](char a, char b) { return a == character && b == character; };
  text.erase(std::unique(text.begin(), text.end(), repeats), text.end());
  return text;
}

}  // namespace ko
