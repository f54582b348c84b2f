// A new message from Ann to Bob, and the list of its items.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/api_fixture.h"
#include "support/sample_bytes.h"

namespace ko::test {

inline std::string NoiseText(size_t size, uint32_t seed = 1) {
  return std::string(AsText(NoiseBytes(size, seed)));
}

// Holds null when the item does not open.
inline ApiHandle OpenContent(KoHandle items, uint32_t format, uint32_t mode) {
  return ApiHandle(KoItemOpen(items, format, mode), KoItemClose);
}

inline uint32_t WriteTo(KoHandle item, std::string_view data) {
  return KoItemWrite(item, data.data(), static_cast<uint32_t>(data.size()));
}

inline std::string ReadFrom(KoHandle item, uint32_t size) {
  std::string data(size, '\0');
  data.resize(KoItemRead(item, data.data(), size));
  return data;
}

inline void WriteContent(KoHandle items, uint32_t format, std::string_view data) {
  ApiHandle item = OpenContent(items, format, KO_ITEM_WRITE);
  EXPECT_EQ(WriteTo(item, data), data.size());
  RequireOk(item.Close(), "closing an item");
}

class ItemTest : public MailTest {
 protected:
  void AddItem(const std::string& title, uint32_t format, std::string_view content) {
    RequireOk(KoCreate(items_, title.c_str()), "creating an item");
    WriteContent(items_, format, content);
  }

  // Sends the message, and opens its items as Bob finds them.
  ApiHandle Deliver() {
    RequireOk(KoSend(message_), "sending");
    return bob_.OpenUnder(OpenInbox(bob_), KO_TYPE_ITEMS);
  }

  // The contents of the work files of all sessions, by their names. Each session also holds the
  // file that tells that it is alive.
  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> contents;
    for (const std::string& directory : ListDirectory(temp_.path())) {
      if (!directory.ends_with(".QVT")) continue;
      for (const std::string& name : ListDirectory(temp_.PathOf(directory))) {
        if (name != "QVOWNER") contents.push_back(temp_.Read(directory + "/" + name));
      }
    }
    return contents;
  }

  ApiHandle message_ = Compose(ann_, {.subject = "Items", .to = {kBob}});
  ApiHandle items_ = ann_.Open(KO_TYPE_ITEMS, message_);
};

}  // namespace ko::test
