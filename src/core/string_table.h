// The library's own texts: names of folders, and labels in the messages that it writes itself.
#pragma once

#include <cstdint>
#include <string_view>

namespace ko {

enum class StringId : uint8_t {
  kAdministrator = 1,
  kAm,
  kAt,
  kDirectoryUpdatesName,
  kDirectoryUpdateSubject,
  kMessageLog,
  kPm,
  kReceiptSubject,  // with a "%s"
  kDrafts,
  kReplyPrefix,
  kColon,
  kToLabel,
  kCcLabel,
  kNameLabel,
  kChangeLabel,
  kLocationLabel,
  kAddressLabel,
  kCommentsLabel,
  kInbox,
  kOutbox,
  kSentMail,
  kRules,
  kSessionLog,
  kViews,
  kStationery,
  kPreferences,
  kTrash,
  kUnicodeNameLabel,
  kUnicodeAltNameLabel,
  kUnicodeCommentsLabel,
};

// The text, in the process's code page.
std::string_view LoadStringA(StringId id);

}  // namespace ko
