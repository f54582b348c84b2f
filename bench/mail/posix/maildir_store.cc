// Mail in a Maildir for each user. A send writes one file into the sender's tmp/ and syncs it, then
// hard-links it into each recipient's new/ and syncs that directory; the name in tmp/ goes last.
// Contents are stored as they are, with no transfer encoding.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <utility>
#include <vector>

#include "bench/mail/mail_store.h"
#include "support/temp_directory.h"

namespace ko::bench {
namespace {

// A listing reads only so much of each file. The sender, date and subject stand first in the
// header, so a long list of recipients behind them may be cut off without harm to the listing.
constexpr size_t kHeaderRoom = 1024;

enum class Syncs : uint8_t { kAll, kNone };

template <typename Answer>
Answer Checked(Answer answer) {
  // The system calls used here report failure by a negative answer and leave the reason in errno,
  // which is read before anything else can change it.
  if (answer < 0) throw std::system_error(errno, std::generic_category());
  return answer;
}

// Owns one open file. It cannot be copied, since two owners would close the same number, and the
// second might hit a file opened in between.
class Descriptor {
 public:
  Descriptor(const std::string& path, int flags)
      : number_(Checked(open(path.c_str(), flags, S_IRUSR | S_IWUSR))) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { close(number_); }

  size_t Read(std::span<char> buffer) const {
    return static_cast<size_t>(Checked(read(number_, buffer.data(), buffer.size())));
  }
  void Write(std::string_view data) const {
    // A write may take fewer bytes than offered, so the loop goes on with the rest until nothing
    // is left.
    while (!data.empty()) {
      data.remove_prefix(static_cast<size_t>(Checked(write(number_, data.data(), data.size()))));
    }
  }
  void Sync(Syncs syncs) const {
    if (syncs == Syncs::kAll) Checked(fsync(number_));
  }

 private:
  int number_;
};

// Answers what stands between the name and the end of its line. The name has to occur in the
// header. In "From: Ann\nDate: 17\n", "\nDate: " gives "17"; the leading line break keeps a match
// from starting in the middle of a line.
std::string HeaderValue(std::string_view header, std::string_view name) {
  const size_t start = header.find(name) + name.size();
  return std::string(header.substr(start, header.find('\n', start) - start));
}

class MaildirClient final : public MailClient {
 public:
  MaildirClient(const test::TempDirectory& root, std::string user, Syncs syncs)
      : root_(root), user_(std::move(user)), syncs_(syncs) {}

  void Send(std::span<const std::string> recipients, const Letter& letter) override {
    const std::string now =
        std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
    std::string header = "From: " + user_ + "\nDate: " + now + "\nSubject: ";
    header.append(letter.subject).append("\n");
    for (const std::string& recipient : recipients) header.append("To: " + recipient + "\n");
    header.append("\n");
    // Clock and process together make the name, which is the same in every inbox. Should it exist
    // already, O_EXCL makes the send fail rather than overwrite a message.
    const std::string name = now + "." + std::to_string(getpid());
    const std::string draft = root_.PathOf(user_) + "/tmp/" + name;
    {
      // The block closes the draft before it is linked. By then it is written and synced, so no
      // inbox ever shows a name whose content is not yet on disk.
      const Descriptor file(draft, O_WRONLY | O_CREAT | O_EXCL);
      file.Write(header);
      file.Write(letter.content);
      file.Sync(syncs_);
    }
    for (const std::string& recipient : recipients) {
      const std::string inbox = root_.PathOf(recipient) + "/new";
      // A hard link gives every recipient the same file, so the content is written once however
      // many there are. A recipient named twice makes the second link fail.
      Checked(link(draft.c_str(), (inbox + "/" + name).c_str()));
      // Syncing the file does not cover its new name, which is an entry of the directory, so each
      // inbox is synced as well.
      Descriptor(inbox, O_RDONLY | O_DIRECTORY).Sync(syncs_);
    }
    Checked(unlink(draft.c_str()));
  }

  void ListInbox(const std::function<void(const Summary&)>& show) override {
    std::array<char, kHeaderRoom> buffer{};
    for (const std::string& name : test::ListDirectory(inbox_)) {
      // The view points into the buffer, which the next file overwrites, so the values are copied
      // out as strings within the same turn.
      const std::string_view header(buffer.data(),
                                    Descriptor(inbox_ + name, O_RDONLY).Read(buffer));
      show({HeaderValue(header, "From: "), HeaderValue(header, "\nSubject: "),
            std::stoull(HeaderValue(header, "\nDate: "))});
    }
  }

  uint64_t ReadNewest() override {
    // The last name is taken as the newest. Names begin with the clock's count, so this rests on
    // the listing being in the order of names.
    const Descriptor file(inbox_ + test::ListDirectory(inbox_).back(), O_RDONLY);
    std::vector<char> block(kBlockSize);
    uint64_t size = 0;
    while (const size_t count = file.Read(block)) size += count;
    // The header counts too, so the answer is larger than the content that was sent.
    return size;
  }

 private:
  // Only a reference, so a client must not outlive its store.
  const test::TempDirectory& root_;
  std::string user_;
  Syncs syncs_;
  // Built from root_ and user_, and so declared after them.
  std::string inbox_ = root_.PathOf(user_) + "/new/";
};

class MaildirStore final : public MailStore {
 public:
  void AddUser(const std::string& name) override {
    // The empty part makes the user's own directory, which must exist before the three inside it.
    for (const char* part : {"", "/tmp", "/new", "/cur"}) {
      Checked(mkdir((root_.PathOf(name) + part).c_str(), S_IRWXU));
    }
  }

  std::unique_ptr<MailClient> Connect(const std::string& name) override {
    return std::make_unique<MaildirClient>(root_, name, Syncs::kAll);
  }

  void Fill(const std::string& sender, const std::string& recipient, const Letter& letter,
            int count) override {
    // Same path as a timed send, but with neither the file nor the inbox synced.
    MaildirClient client(root_, sender, Syncs::kNone);
    for (int i = 0; i < count; ++i) client.Send({&recipient, 1}, letter);
  }

 private:
  test::TempDirectory root_;
};

}  // namespace

std::unique_ptr<MailStore> MakeMaildirStore() { return std::make_unique<MaildirStore>(); }

}  // namespace ko::bench
