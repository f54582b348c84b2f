/*
 * Builds messages step by step through the exported calls and reads them back as plain values that
 * tests can compare. Composing fills a new message with its subject, recipients and items before
 * it is sent; reading walks a list of messages and, for each one, a list of its items. The lists
 * carry a current position, so the helpers act on whatever item a list stands on.
 */
#include "support/api_mail.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

namespace ko::test {
namespace {

// The error is asked of the list, because a failed open leaves no item handle to ask. Items need
// their own closing call, hence the second argument.
ApiHandle OpenItemOrThrow(KoHandle items, uint32_t format, uint32_t mode) {
  ApiHandle item(KoItemOpen(items, format, mode), KoItemClose);
  if (item.get() != nullptr) return item;
  throw std::runtime_error("opening an item failed with " + std::to_string(KoGetLastError(items)));
}

void AddressAll(const ApiSession& session, KoHandle message, const std::vector<std::string>& names,
                uint32_t kind) {
  for (const std::string& name : names) {
    RequireOk(Address(session, message, name, kind), "addressing " + name);
  }
}

}  // namespace

// GoogleTest finds this by its name and argument type when a comparison fails. The content is cut
// to 40 characters, but the size printed is the whole one.
void PrintTo(const MailItem& item, std::ostream* out) {
  *out << item.title << " (format " << item.format << ", " << item.content.size()
       << " bytes): " << testing::PrintToString(item.content.substr(0, 40));
}

void PrintTo(const ReceivedMail& mail, std::ostream* out) {
  *out << '"' << mail.subject << "\" from " << mail.sender << " with "
       << testing::PrintToString(mail.items);
}

KoError Address(const ApiSession& session, KoHandle message, const std::string& name,
                uint32_t kind) {
  // Throws if the directory has no such name, so the answer below is about KoAdd alone.
  const ApiHandle entry = session.OpenAt(KO_TYPE_DIRECTORY, name);
  return KoAdd(session.Open(KO_TYPE_RECIPIENTS, message), entry, kind, nullptr);
}

void AttachItem(const ApiSession& session, KoHandle message, const MailItem& item) {
  const ApiHandle items = session.Open(KO_TYPE_ITEMS, message);
  RequireOk(KoCreate(items, item.title.c_str()), "creating an item");
  // The item is opened through the list, which must still stand on the one just created.
  ApiHandle content = OpenItemOrThrow(items, item.format, KO_ITEM_WRITE);
  const auto size = static_cast<uint32_t>(item.content.size());
  if (KoItemWrite(content, item.content.data(), size) != size) {
    throw std::runtime_error("an item was written short");
  }
  // Closed by hand because the destructor would drop the answer, and a failure here must end the
  // test.
  RequireOk(content.Close(), "closing an item");
}

ApiHandle Compose(const ApiSession& session, const Mail& mail) {
  ApiHandle message = session.Open(KO_TYPE_MESSAGES);
  RequireOk(message.Set(KO_ATTR_SUBJECT, mail.subject), "setting the subject");
  AddressAll(session, message, mail.to, KO_RECIPIENT_TO);
  AddressAll(session, message, mail.cc, KO_RECIPIENT_CC);
  AddressAll(session, message, mail.blind, KO_RECIPIENT_BLIND);
  for (const MailItem& item : mail.items) AttachItem(session, message, item);
  return message;
}

KoError SendMail(const ApiSession& session, const Mail& mail) {
  // The composed message is a temporary that lives until KoSend has answered, and is closed then.
  // A failure while composing throws instead of being answered.
  return KoSend(Compose(session, mail));
}

ApiHandle OpenInbox(const ApiSession& session) {
  // Nothing moves the folder list before its messages are opened, so the folder it first stands on
  // decides which they are.
  return session.OpenUnder(session.Open(KO_TYPE_FOLDER_SUMMARY), KO_TYPE_MESSAGES);
}

std::string ReadItem(KoHandle items, uint32_t format) {
  const ApiHandle item = OpenItemOrThrow(items, format, KO_ITEM_READ);
  std::string content;
  std::vector<char> block(1 << 16);
  // An answer of 0 ends the loop. Content of 70000 bytes needs at least two blocks, as one holds
  // 65536.
  while (const uint32_t count =
             KoItemRead(item, block.data(), static_cast<uint32_t>(block.size()))) {
    content.append(block.data(), count);
  }
  return content;
}

std::vector<MailItem> ReadItems(const ApiSession& session, KoHandle message) {
  const ApiHandle items = session.Open(KO_TYPE_ITEMS, message);
  return items.Collect([&] {
    const uint32_t item_class = items.Number(KO_ATTR_ITEM_CLASS);
    // 0 marks a class that is not read: such an item is listed with its title, empty content and
    // format 0.
    const uint32_t format = item_class == KO_CLASS_TEXT   ? KO_FORMAT_TEXT
                            : item_class == KO_CLASS_FILE ? KO_FORMAT_FILE
                                                          : 0;
    return MailItem{items.Text(KO_ATTR_NAME), format != 0 ? ReadItem(items, format) : "", format};
  });
}

ReceivedMail ReadMail(const ApiSession& session, const ApiHandle& message) {
  return {message.Text(KO_ATTR_SENDER), message.Text(KO_ATTR_SUBJECT), ReadItems(session, message)};
}

std::vector<ReceivedMail> ReadAllMail(const ApiSession& session, const ApiHandle& messages) {
  // The list itself serves as the message, since its attributes are those of the item it stands
  // on.
  return messages.Collect([&] { return ReadMail(session, messages); });
}

std::vector<ReceivedMail> ReadInbox(const ApiSession& session) {
  return ReadAllMail(session, OpenInbox(session));
}

std::vector<std::string> InboxSubjects(const ApiSession& session) {
  return OpenInbox(session).Texts(KO_ATTR_SUBJECT);
}

}  // namespace ko::test
