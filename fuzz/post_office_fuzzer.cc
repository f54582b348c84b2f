// Damages a whole post office, and then lives in it through the exported calls. The damaged pages
// are sealed again, so that they pass their check values. The input is a list of patches: two bytes
// for the page, two for the place, one for the content.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/caller_handle.h"
#include "core/session/session.h"
#include "platform/path.h"
#include "store/io/file_spec.h"
#include "store/io/store_file.h"
#include "store/pages/check_value.h"
#include "store/post_office_handle.h"
#include "support/filing_fixture.h"

namespace ko::test {
namespace {

// Builds one small post office on the first input and keeps its files, with a list of their pages,
// as the sound state. Each input patches a copy of those files and writes it back, so damage does
// not pile up from one input to the next. The user's session then reads and sends mail, and the
// administrator's changes the directory. Refused calls are passed over; apart from crashes, an
// endless walk or an exception that Attempt does not catch ends the program.
const std::string kVictim = "Smith, Ann";
const std::string kNeighbour = "Jones, Bob";

// No list of this small post office is longer, so a walk that gets this far goes in circles.
constexpr int kEndlessWalk = 10000;

template <typename Visit>
void Walk(KoHandle list, Visit visit) {
  // Each walk counts for itself, so a walk over messages uses up no steps of the list around it.
  int steps = 0;
  for (uint32_t id = KoFirst(list); id != 0; id = KoNext(list)) {
    if (++steps == kEndlessWalk) std::abort();
    visit();
  }
}

// A refusal is no fault, and the next deed is tried all the same.
template <typename Deed>
void Attempt(Deed deed) {
  // Only runtime_error is swallowed. A throw skips the rest of the deed, so steps that must be
  // tried regardless need an Attempt of their own.
  try {
    deed();
  } catch (const std::runtime_error&) {
    return;
  }
}

void ReadTexts(KoHandle list, std::initializer_list<uint32_t> ids) {
  for (const uint32_t id : ids) {
    uint32_t size = 0;
    if (KoGetAttrSize(list, id, &size) != KO_OK || size == 0) continue;
    // The buffer is exactly as large as the library said, so a longer text runs past its end,
    // where AddressSanitizer can see it.
    KoGetAttribute(list, id, std::vector<char>(size).data());
  }
}

void Browse(const ApiSession& session) {
  for (const uint32_t type : {KO_TYPE_FILTERED_DIRECTORY, KO_TYPE_COMBINED_BOARDS, KO_TYPE_FOLDERS,
                              KO_TYPE_TOP_FOLDERS}) {
    const ApiHandle list = session.TryOpen(type);
    KoCount(list);
    KoLast(list);
    KoPrev(list);
    Walk(list, [&] {
      ReadTexts(list, {KO_ATTR_NAME, KO_ATTR_LOCATION_NAME});
      if (type == KO_TYPE_FILTERED_DIRECTORY) return;
      const ApiHandle messages = session.TryOpen(KO_TYPE_MESSAGES, list);
      Walk(messages, [&] {
        ReadTexts(messages, {KO_ATTR_SENDER, KO_ATTR_SUBJECT, KO_ATTR_RECIPIENT_SUMMARY});
        // Wrapped for each message, so that one that cannot be read does not end the walk.
        Attempt([&] { ReadItems(session, messages); });
      });
    });
  }
}

void Correspond(const ApiSession& session) {
  Attempt([&] { SendMail(session, {.subject = "New", .to = {kVictim}, .items = {{"a", "b"}}}); });
  Attempt([&] {
    const ApiHandle inbox = OpenInbox(session);
    inbox.Set(KO_ATTR_MESSAGE_FLAGS, 1U);
    KoSend(session.TryOpen(KO_TYPE_REPLY, inbox));
    MoveMessage(OpenOwnFolder(session, "Other"), inbox);
    KoFirst(inbox);
    KoDestroy(inbox);
  });
  // Stands apart from the deed above, so that this folder is tried even when that one threw
  // half-way.
  Attempt([&] { KoDestroy(session.OpenAt(KO_TYPE_FOLDERS, "Kept")); });
}

void Administer(const ApiSession& session) {
  const ApiHandle directory = session.Open(KO_TYPE_DIRECTORY);
  KoDirCreate(directory, "Young, Cat", KO_LETTER_USER, nullptr, nullptr, nullptr);
  if (directory.Find(kNeighbour) != 0) directory.Set(KO_ATTR_NAME, "Jones, Robert");
  const uint16_t cascade = 1;
  for (const std::string& name : {std::string("Branch"), kVictim}) {
    if (directory.Find(name) != 0) KoDestroyCascade(directory, &cascade);
  }
}

class PostOfficeVictim {
 public:
  PostOfficeVictim() {
    office_.AddUser(kNeighbour);
    office_.AddEntry("Branch", 'P');
    office_.AddEntry("Far, Fay", 'r', "Branch");
    RequireOk(KoCreate(office_.Administrator().Open(KO_TYPE_BOARDS), "News"));
    office_.AddUser(kVictim);
    const ApiSession session = office_.LogIn(kVictim);
    const Mail mail = {.subject = "Sound",
                       .to = {kVictim},
                       .blind = {kNeighbour},
                       .items = {{"note", std::string(700, 'n')}, {"data", "12", KO_FORMAT_FILE}}};
    for (int i = 0; i < 5; ++i) RequireOk(SendMail(session, mail));
    PostOnBoard(session, "#News", {.subject = "Post"});
    RequireOk(MoveMessage(OpenOwnFolder(session, "Kept"), OpenInbox(session)));
    // The session must still be open here, since only open files are noted. The files are copied
    // in the same state, so each noted page lies wholly within its copy.
    NotePages(ObjectBehind<Session>(session)->GetPostOfficeHandle());
    sound_ = office_.ReadAllFiles();
  }

  void Attack(ByteView patches) const {
    TempDirectory::Files files = sound_;
    // A patch takes 2 + 2 + 1 = 5 bytes: an input of 12 bytes gives two patches, and its last 2
    // bytes are dropped.
    for (ByteReader reader(patches); reader.rest().size() >= 5;) {
      const SoundPage& page = pages_[reader.U16() % pages_.size()];
      const MutableByteView bytes =
          AsMutableBytes(files[page.file]).subspan(page.offset, kPageSize);
      // The check value is computed over the decrypted page, so the order is fixed: decrypt,
      // change, seal, encrypt.
      DecryptBuffer(page.cipher, bytes, page.offset);
      const size_t place = reader.U16() % kPageSize;
      bytes[place] = reader.U8();
      if (page.has_check_value) SetPageCheckValue(bytes);
      EncryptBuffer(page.cipher, bytes, page.offset);
    }
    office_.RestoreFiles(files);

    // This session closes with the lambda, before the administrator deletes its user.
    Attempt([&] {
      const ApiSession session = office_.LogIn(kVictim);
      Browse(session);
      Correspond(session);
    });
    Attempt([&] { Administer(office_.Administrator()); });
  }

 private:
  // Holds copies, not references to the store file, because the session that had the file open
  // ends with the constructor.
  struct SoundPage {
    std::string file;
    uint32_t offset;
    CipherState cipher;
    bool has_check_value;
  };

  // Those of the files that a user's session holds open: all that matter to him.
  void NotePages(PostOfficeHandle& post_office) {
    for (const auto& file : post_office.open_files()) {
      const std::string name(
          LastName(BuildStoreFileName(office_.path(), {file->id(), file->generation()})));
      const size_t size = office_.Read(name).size();
      for (uint32_t offset = kFirstPageOffset; offset + kPageSize <= size; offset += kPageSize) {
        pages_.push_back({name, offset, file->cipher(), !file->id().is_message_text()});
      }
    }
  }

  // Declared first, so that it exists before the post office is made and outlives it.
  FakeClock clock_;
  ApiPostOffice office_;
  TempDirectory::Files sound_;
  std::vector<SoundPage> pages_;
};

}  // namespace
}  // namespace ko::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ko::test::PostOfficeVictim kVictim;
  kVictim.Attack({data, size});
  return 0;
}
