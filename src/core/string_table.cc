#include "core/string_table.h"

#include <utility>

namespace ko {
namespace {

constexpr std::pair<StringId, std::string_view> kStringTable[] = {
    {StringId::kAdministrator, "Administrator"},
    {StringId::kAm, "AM"},
    {StringId::kAt, " at "},
    {StringId::kDirectoryUpdatesName, "##Directory Updates"},
    {StringId::kDirectoryUpdateSubject, "Automatic Directory Update"},
    {StringId::kMessageLog, "Message Log"},
    {StringId::kPm, "PM"},
    {StringId::kReceiptSubject, "Receipt of %s message"},
    {StringId::kDrafts, "Drafts"},
    {StringId::kReplyPrefix, "Re"},
    {StringId::kColon, ":"},
    {StringId::kToLabel, "To: "},
    {StringId::kCcLabel, "cc: "},
    {StringId::kNameLabel, "Name: "},
    {StringId::kChangeLabel, "Chng: "},
    {StringId::kLocationLabel, "Locn: "},
    {StringId::kAddressLabel, "Addr: "},
    {StringId::kCommentsLabel, "Cmts: "},
    {StringId::kInbox, "Inbox"},
    {StringId::kOutbox, "Outbox"},
    {StringId::kSentMail, "Sent Mail"},
    {StringId::kRules, "Rules"},
    {StringId::kSessionLog, "Session Log"},
    {StringId::kViews, "Views"},
    {StringId::kStationery, "Stationery"},
    {StringId::kPreferences, "Preferences"},
    {StringId::kTrash, "Trash"},
    {StringId::kUnicodeNameLabel, "UName: "},
    {StringId::kUnicodeAltNameLabel, "UAltName: "},
    {StringId::kUnicodeCommentsLabel, "UCmts: "},
};

}  // namespace

std::string_view LoadStringA(StringId id) {
  for (const auto& [entry_id, text] : kStringTable) {
    if (entry_id == id) return text;
  }
  return {};
}

}  // namespace ko
