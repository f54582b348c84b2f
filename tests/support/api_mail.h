// Composing, sending and reading mail through the exported calls. What answers no KoError throws
// when a step fails.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "support/api_session.h"

namespace ko::test {

struct MailItem {
  std::string title;
  std::string content;
  uint32_t format = KO_FORMAT_TEXT;
  friend bool operator==(const MailItem&, const MailItem&) = default;
};

// Recipients are named as the directory has them.
struct Mail {
  std::string subject;
  std::vector<std::string> to = {};
  std::vector<std::string> cc = {};
  std::vector<std::string> blind = {};
  std::vector<MailItem> items = {};
};

struct ReceivedMail {
  std::string sender;
  std::string subject;
  std::vector<MailItem> items = {};
  friend bool operator==(const ReceivedMail&, const ReceivedMail&) = default;
};

void PrintTo(const MailItem& item, std::ostream* out);
void PrintTo(const ReceivedMail& mail, std::ostream* out);

// Writing.

// Adds the directory's entry of that name as a recipient, and answers what KoAdd does.
KoError Address(const ApiSession& session, KoHandle message, const std::string& name,
                uint32_t kind = KO_RECIPIENT_TO);
void AttachItem(const ApiSession& session, KoHandle message, const MailItem& item);
// A new message with all that, not sent yet.
ApiHandle Compose(const ApiSession& session, const Mail& mail);
// Composes it, and answers what KoSend does.
KoError SendMail(const ApiSession& session, const Mail& mail);

// Reading.

// The messages of the inbox, standing on the first.
ApiHandle OpenInbox(const ApiSession& session);
// The content of the item on which a KO_TYPE_ITEMS list stands.
std::string ReadItem(KoHandle items, uint32_t format);
// Text items are read as KO_FORMAT_TEXT and files as KO_FORMAT_FILE; others come without content.
std::vector<MailItem> ReadItems(const ApiSession& session, KoHandle message);
// The message on which the list stands, all its messages, and all of the inbox.
ReceivedMail ReadMail(const ApiSession& session, const ApiHandle& message);
std::vector<ReceivedMail> ReadAllMail(const ApiSession& session, const ApiHandle& messages);
std::vector<ReceivedMail> ReadInbox(const ApiSession& session);
std::vector<std::string> InboxSubjects(const ApiSession& session);

}  // namespace ko::test
