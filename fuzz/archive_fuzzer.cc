// Opens the input as an archive and does all that a reader can: walks it, reads each message with
// its items and enclosures, files it, and appends it. Bytes that happen to be an archive are rare,
// so the input also serves as a list of patches to a sound one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "support/api_mail.h"

namespace ko::test {
namespace {

class ArchiveReader {
 public:
  ArchiveReader() {
    const Mail mail = {.subject = "Sound",
                       .to = {kUser},
                       .items = {{"note", "Hello"}, {"data", "1234", KO_FORMAT_FILE}}};
    RequireOk(SendMail(user_, mail));
    const ApiHandle inbox = OpenInbox(user_);
    const ApiHandle forward = user_.Open(KO_TYPE_FORWARD, inbox);
    RequireOk(Address(user_, forward, kUser));
    RequireOk(KoSend(forward));
    while (KoFirst(inbox) != 0) {
      RequireOk(KoMove(user_.Open(KO_TYPE_ARCHIVE, path_.c_str()), inbox, 0, nullptr));
    }
    sound_ = ReadWholeFile(path_);
  }

  // Each patch is an offset of two bytes and the byte to put there.
  std::string Patched(ByteView patches) const {
    std::string bytes = sound_;
    for (ByteReader reader(patches); !reader.AtEnd() && reader.ok();) {
      const size_t offset = reader.U16() % bytes.size();
      bytes[offset] = static_cast<char>(reader.U8());
    }
    return bytes;
  }

  void Exercise(std::string_view bytes) const {
    WriteWholeFile(path_, bytes);
    const ApiHandle archive = user_.TryOpen(KO_TYPE_ARCHIVE, path_.c_str());
    if (archive.get() == nullptr) return;
    const ApiHandle inbox = OpenInbox(user_);
    uint32_t previous = 0;
    for (uint32_t position = KoFirst(archive); position != 0; position = KoNext(archive)) {
      if (position <= previous || position > bytes.size()) std::abort();
      previous = position;
      ReadParts(archive);
      if (KoAdd(inbox, archive, 0, nullptr) == KO_OK) RequireOk(KoDestroy(inbox));
    }
    KoAdd(archive, archive, 0, nullptr);
    if (!ReadWholeFile(path_).starts_with(bytes)) std::abort();
  }

 private:
  static inline const std::string kUser = "Smith, Ann";

  void ReadParts(const ApiHandle& message) const {
    message.TryGet(KO_ATTR_RECIPIENT_SUMMARY);
    const ApiHandle enclosures = user_.TryOpen(KO_TYPE_ENCLOSURES, message);
    enclosures.Collect([&] { return KoCount(user_.TryOpen(KO_TYPE_RECIPIENTS, enclosures)); });
    try {
      ReadItems(user_, message);
    } catch (const std::runtime_error&) {  // NOLINT(bugprone-empty-catch): a refusal is no fault
    }
  }

  ApiPostOffice office_;
  ApiSession user_ = office_.NewUser(kUser);
  std::string path_ = office_.PathOf("fuzzed.arc");
  std::string sound_;
};

}  // namespace
}  // namespace ko::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ko::test::ArchiveReader kReader;
  const ko::ByteView input(data, size);
  kReader.Exercise(ko::AsText(input));
  kReader.Exercise(kReader.Patched(input));
  return 0;
}
