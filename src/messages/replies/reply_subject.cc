/*
 * Turns a subject into that of its reply. Prefixes are stripped from the front one at a time and
 * their counts added up, then a single prefix with the new count is put before what remains.
 * Stripping and building take the prefix and the colon from the same string table entries, so a
 * reply's own prefix is recognized when it is answered in turn.
 */
#include "messages/replies/reply_subject.h"

#include <algorithm>
#include <cstdint>

#include "core/string_table.h"
#include "messages/header_items.h"
#include "platform/ascii.h"
#include "postoffice/decimal_text.h"

namespace ko {
namespace {

// Of what stands between the brackets.
constexpr size_t kMaxReplyCountLength = 7;

std::string_view WithoutLeading(std::string_view text, char c) {
  // A text made of `c` alone gives npos, which is brought down to the size so that `substr` gets a
  // valid start.
  return text.substr(std::min(text.find_first_not_of(c), text.size()));
}

// Takes one prefix off, and answers how many replies it stands for; 0 when there is none.
uint32_t StripReplyPrefix(std::string_view& subject) {
  const std::string_view prefix = LoadStringA(StringId::kReplyPrefix);
  const char colon = LoadStringA(StringId::kColon).front();
  if (!EqualsIgnoringAsciiCase(subject.substr(0, prefix.size()), prefix)) return 0;

  std::string_view rest = subject.substr(prefix.size());
  int32_t count = 1;
  if (const size_t close = rest.find(']');
      rest.starts_with('[') && close != std::string_view::npos) {
    // For `[12]: Plans`, `close` is 3, so two characters are read from position 1, and the rest
    // then begins at the colon.
    count = LeadingNumber(rest.substr(1, std::min(close - 1, kMaxReplyCountLength)));
    rest.remove_prefix(close + 1);
  }
  // `subject` is still untouched here, so a prefix without its colon stays part of the text.
  if (count <= 0 || !rest.starts_with(colon)) return 0;
  subject = WithoutLeading(WithoutLeading(rest, colon), ' ');
  return static_cast<uint32_t>(count);
}

uint32_t CountReplyPrefixes(std::string_view& subject) {
  uint32_t total = 0;
  while (const uint32_t count = StripReplyPrefix(subject)) total += count;
  return total;
}

}  // namespace

std::string ReplySubjectFor(std::string_view subject) {
  const uint32_t earlier = CountReplyPrefixes(subject);
  std::string reply(LoadStringA(StringId::kReplyPrefix));
  // With the prefix `Re`, the subject `Re[2]: Re: Plans` has 2 + 1 = 3 earlier replies and becomes
  // `Re[4]: Plans`.
  if (earlier != 0) reply.append("[").append(std::to_string(earlier + 1)).append("]");
  reply.append(LoadStringA(StringId::kColon)).append(" ").append(subject);
  return reply.substr(0, kMaxSubjectLength);
}

}  // namespace ko
