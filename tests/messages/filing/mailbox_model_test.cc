#include <array>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/filing_fixture.h"

namespace ko::test {
namespace {

struct ModelEntry {
  std::string subject;
  int text = 0;  // which stored text it names
  bool read = false;
};

// Users work on their mail at random, and a plain model says what their folders then hold.
class MailboxModelTest : public FilingFixture, public testing::WithParamInterface<uint32_t> {
 protected:
  static constexpr size_t kUserCount = 3;
  static inline const std::array<std::string, 3> kFolderNames = {"", "Work", "Home"};

  struct Place {
    size_t user;
    std::string folder;  // empty for the inbox
    friend bool operator<(const Place& a, const Place& b) {
      return std::tie(a.user, a.folder) < std::tie(b.user, b.folder);
    }
  };

  size_t Pick(size_t count) { return random_() % count; }
  Place PickPlace() { return {Pick(kUserCount), kFolderNames.at(Pick(kFolderNames.size()))}; }
  const ApiSession& User(size_t user) const { return *std::array{&ann_, &bob_, &cat_}.at(user); }
  const std::string& Name(size_t user) const { return *std::array{&kAnn, &kBob, &kCat}.at(user); }
  ApiHandle Open(const Place& place) const {
    const ApiSession& session = User(place.user);
    return place.folder.empty() ? OpenInbox(session) : OpenOwnFolder(session, place.folder);
  }
  static std::string BodyOf(const std::string& subject) {
    const size_t number = std::stoul(subject);
    return std::string(number * 331 % 3000 + 1, static_cast<char>('a' + number % 26));
  }

  void Send() {
    const std::string subject = std::to_string(++last_text_);
    Mail mail = {.subject = subject, .items = {{"Body", BodyOf(subject)}}};
    for (const size_t user : std::set{Pick(kUserCount), Pick(kUserCount)}) {
      mail.to.push_back(Name(user));
      model_[{user, ""}].push_back({subject, last_text_});
    }
    SendWithoutCopy(Compose(User(Pick(kUserCount)), mail));
  }

  void DeleteFolder() {
    const Place place = {Pick(kUserCount), kFolderNames.back()};
    Open(place);
    RequireOk(KoDestroy(User(place.user).OpenAt(KO_TYPE_FOLDERS, place.folder)), "a folder's end");
    model_.erase(place);
  }

  void WorkOnAMessage() {
    const Place place = PickPlace();
    std::vector<ModelEntry>& entries = model_[place];
    if (entries.empty()) return Send();
    const size_t index = Pick(entries.size());
    Place target = PickPlace();
    const ApiHandle destination = Open(target);
    const ApiHandle list = Open(place);
    list.GoTo(list.Ids().at(index));

    ModelEntry entry = entries[index];
    const auto remove = [&] { entries.erase(entries.begin() + static_cast<ptrdiff_t>(index)); };
    const size_t action = Pick(8);
    if (action < 2) {
      RequireOk(list.Set(KO_ATTR_MESSAGE_FLAGS, entry.read ? 0U : 1U), "marking");
      entries[index].read = !entry.read;
      return;
    }
    if (action < 4) {
      RequireOk(KoDestroy(list), "deleting");
      return remove();
    }
    const bool moves = Pick(2) == 0;
    if (action == 4 && target.user != place.user) {
      RequireOk(KoRemoteCopy(list, User(target.user), moves ? KO_COPY_MOVE : 0), "a remote copy");
      target.folder = place.folder;
      entry.text = ++last_text_;
    } else {
      RequireOk(moves ? MoveMessage(destination, list) : CopyMessage(destination, list), "filing");
    }
    if (moves) remove();
    entry.read = entry.read || !moves;
    model_[target].push_back(entry);
  }

  void ExpectAgreement() {
    std::set<int> texts;
    for (const auto& [place, entries] : model_) {
      SCOPED_TRACE(Name(place.user) + "/" + place.folder);
      const ApiHandle list = Open(place);
      ASSERT_EQ(list.Ids().size(), entries.size());
      KoFirst(list);
      for (const ModelEntry& entry : entries) {
        EXPECT_EQ(list.Text(KO_ATTR_SUBJECT), entry.subject);
        EXPECT_EQ((list.Number(KO_ATTR_MESSAGE_FLAGS) & KO_MESSAGE_READ) != 0, entry.read);
        EXPECT_THAT(ReadItems(User(place.user), list),
                    testing::ElementsAre(MailItem{"Body", BodyOf(entry.subject)}));
        texts.insert(entry.text);
        KoNext(list);
      }
    }
    EXPECT_EQ(CountStoredMessages(office_), texts.size());
  }

  std::mt19937 random_{GetParam()};
  std::map<Place, std::vector<ModelEntry>> model_;
  int last_text_ = 0;
};

TEST_P(MailboxModelTest, RandomWorkOfThreeUsersAgreesWithTheModel) {
  for (int step = 1; step <= 240 && !HasFailure(); ++step) {
    SCOPED_TRACE(step);
    if (Pick(30) == 0) {
      DeleteFolder();
    } else {
      WorkOnAMessage();
    }
    if (step % 80 == 0) ExpectAgreement();
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, MailboxModelTest, testing::Values(1, 2));

}  // namespace
}  // namespace ko::test
