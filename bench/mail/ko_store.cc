/*
 * Sends, lists and reads mail by walking handles of the exported interface. A send fills in a
 * message, addresses it from the directory, writes its one content item in blocks and then sends
 * it; listing and reading open the inbox afresh each time and move through it. Failures become
 * exceptions, through RequireOk or a direct check. A store hands its post office to each client,
 * and filling it goes through an ordinary client while syncs are off.
 */
#include "bench/mail/ko_store.h"

#include <stdexcept>
#include <vector>

#include "bench/mail/unsynced_file_system.h"
#include "support/api_mail.h"

namespace ko::bench {
namespace {

using test::ApiHandle;
using test::RequireOk;

// The last block is whatever remains: 100 KiB go as 64 and 36 KiB. An empty content makes no write
// at all.
void WriteInBlocks(KoHandle item, std::string_view content) {
  for (size_t done = 0; done < content.size(); done += kBlockSize) {
    const std::string_view block = content.substr(done, kBlockSize);
    const auto size = static_cast<uint32_t>(block.size());
    if (KoItemWrite(item, block.data(), size) != size) throw std::runtime_error("a short write");
  }
}

// Unlike ApiHandle::Text, it spends no time on the words for a failure.
std::string TextOf(KoHandle message, uint32_t id) {
  uint32_t size = 0;
  RequireOk(KoGetAttrSize(message, id, &size));
  std::string text(size, '\0');
  RequireOk(KoGetAttribute(message, id, text.data()));
  // The size from the first call may exceed the text, so the string is cut at its first zero.
  // Without a zero in it, find would answer npos and resize would throw.
  text.resize(text.find('\0'));
  return text;
}

}  // namespace

void KoClient::SendRepeated(std::span<const std::string> recipients, const Letter& letter,
                            size_t times) {
  const ApiHandle message = session_.Open(KO_TYPE_MESSAGES);
  RequireOk(message.Set(KO_ATTR_SUBJECT, std::string(letter.subject)));
  RequireOk(message.Set(KO_ATTR_MESSAGE_LOG_ENABLED, 0U));

  const ApiHandle directory = session_.Open(KO_TYPE_DIRECTORY);
  // The list of recipients belongs to the message. The directory handle serves as a cursor that is
  // moved to each name before KoAdd takes the entry from it.
  const ApiHandle addressed = session_.Open(KO_TYPE_RECIPIENTS, message);
  for (const std::string& name : recipients) {
    directory.GoTo(name);
    RequireOk(KoAdd(addressed, directory, KO_RECIPIENT_TO, nullptr));
  }

  const ApiHandle items = session_.Open(KO_TYPE_ITEMS, message);
  RequireOk(KoCreate(items, "content"));
  const uint32_t format = letter.kind == ContentKind::kText ? KO_FORMAT_TEXT : KO_FORMAT_FILE;
  ApiHandle item(KoItemOpen(items, format, KO_ITEM_WRITE), KoItemClose);
  for (size_t i = 0; i < times; ++i) WriteInBlocks(item, letter.content);
  // Closed by hand, not left to the destructor, so that a failure is noticed and the item is
  // complete before the message goes out.
  RequireOk(item.Close());

  RequireOk(KoSend(message), "sending");
}

void KoClient::ListInbox(const std::function<void(const Summary&)>& show) {
  const ApiHandle inbox = test::OpenInbox(session_);
  // An id of 0 marks the end of the inbox, and an empty inbox gives it at once.
  for (uint32_t id = KoFirst(inbox); id != 0; id = KoNext(inbox)) {
    uint32_t date = 0;
    RequireOk(KoGetAttribute(inbox, KO_ATTR_DATE, &date));
    show({TextOf(inbox, KO_ATTR_SENDER), TextOf(inbox, KO_ATTR_SUBJECT), date});
  }
}

uint64_t KoClient::ReadNewest() {
  const ApiHandle inbox = test::OpenInbox(session_);
  // The items are opened on the inbox handle, so it must stand on the last message before that.
  KoLast(inbox);
  const ApiHandle items = session_.Open(KO_TYPE_ITEMS, inbox);
  KoFirst(items);
  // The item has to be opened in the format it was sent in, and its class tells which that was.
  const bool is_text = items.Number(KO_ATTR_ITEM_CLASS) == KO_CLASS_TEXT;
  const ApiHandle item(KoItemOpen(items, is_text ? KO_FORMAT_TEXT : KO_FORMAT_FILE, KO_ITEM_READ),
                       KoItemClose);
  std::vector<char> block(kBlockSize);
  uint64_t size = 0;
  while (const uint32_t count = KoItemRead(item, block.data(), kBlockSize)) size += count;
  return size;
}

KoStore::KoStore(FileHolding holding) {
  if (holding == FileHolding::kWritable) {
    RequireOk(office_.Administrator().Set(KO_ATTR_WRITE_ONLY_UNDER_LOCK, 0U));
  }
}

void KoStore::Fill(const std::string& sender, const std::string& recipient, const Letter& letter,
                   int count) {
  // Must exist before the client, because it affects only files opened while it lives. Declared
  // first, it also goes last.
  const UnsyncedFileSystem unsynced;
  KoClient client(office_, sender);
  for (int i = 0; i < count; ++i) client.Send({&recipient, 1}, letter);
}

}  // namespace ko::bench
