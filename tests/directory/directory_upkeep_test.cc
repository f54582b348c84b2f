#include <set>

#include "support/child_process.h"
#include "support/directory_fixture.h"

namespace ko::test {
namespace {

using testing::ElementsAre;

class DirectoryUpkeepTest : public DirectoryTest {
 protected:
  // Its letter and its full address.
  std::string RouteOf(const std::string& name) const {
    const auto letter = static_cast<char>(At(name).Number(KO_ATTR_KIND_LETTER));
    return std::string{letter, ' '} + all_.Text(KO_ATTR_FULL_ADDRESS);
  }

  void AddWithAddressText(const std::string& name, char letter, const std::string& text) const {
    Add(name, letter);
    RequireOk(all_.Set(KO_ATTR_ADDRESS_TEXT, text));
  }
};

TEST_F(DirectoryUpkeepTest, AUserLogsInFromCreationToDeletion) {
  ASSERT_EQ(KoDirCreate(all_, " Smith ,  Ann", 'L', "Sales", "ignored", "Secret1"), KO_OK);
  EXPECT_EQ(all_.Text(KO_ATTR_DISPLAY_NAME), "Ann Smith");
  EXPECT_EQ(all_.Text(KO_ATTR_COMMENTS), "Sales");
  EXPECT_EQ(TryLogIn("Ann Smith", "Secret1"), KO_OK);

  ASSERT_EQ(all_.Set(KO_ATTR_NAME, "Jones, Ann"), KO_OK);
  EXPECT_EQ(TryLogIn("Ann Smith", "Secret1"), KO_ERR_NO_SUCH_USER);
  EXPECT_EQ(TryLogIn("Ann Jones", "Secret1"), KO_OK);

  ASSERT_EQ(KoDestroy(all_), KO_OK);
  EXPECT_EQ(TryLogIn("Ann Jones", "Secret1"), KO_ERR_NO_SUCH_USER);
  EXPECT_EQ(KoDestroy(all_), KO_ERR_FAILED);
  EXPECT_EQ(all_.Set(KO_ATTR_COMMENTS, "Gone"), KO_ERR_FAILED);
}

TEST_F(DirectoryUpkeepTest, EveryKindIsCreatedRenamedAndDeleted) {
  Add("Ann", 'L');
  const NameList before = all_.Names();
  const std::pair<std::string, uint32_t> entries[] = {
      {"", Add("Alias", 'A', "Ann")},
      {"", Make("Remote", KO_CREATE_USER)},
      {"", Make("Branch", KO_CREATE_POST_OFFICE)},
      {"#", Make("#List", KO_CREATE_LIST)},
      {"#", Make("#Board", KO_CREATE_BOARD)},
  };
  for (const auto& [mark, id] : entries) {
    all_.GoTo(id);
    SCOPED_TRACE(all_.Text(KO_ATTR_NAME));
    EXPECT_EQ(all_.Set(KO_ATTR_NAME, std::string(127 - mark.size(), 'x')), KO_ERR_TEXT_TOO_LONG);
    const std::string longest = mark + std::string(126 - mark.size(), 'x');
    ASSERT_EQ(all_.Set(KO_ATTR_NAME, longest), KO_OK);
    EXPECT_EQ(all_.Find(longest), id);
    EXPECT_EQ(all_.Text(KO_ATTR_NAME), longest);
    EXPECT_EQ(KoDestroy(all_), KO_OK);
  }
  EXPECT_EQ(all_.Names(), before);
}

TEST_F(DirectoryUpkeepTest, ThePostOfficeLogsInUnderItsNewName) {
  ASSERT_EQ(At("Central").Set(KO_ATTR_NAME, "Acme, Inc"), KO_OK);
  EXPECT_EQ(administrator_.Text(KO_ATTR_LOCATION), "Acme, Inc");
  EXPECT_EQ(TryLogIn("Acme, Inc", std::string(kAdministratorPassword)), KO_OK);
  EXPECT_EQ(office_.Guest().Text(KO_ATTR_POST_OFFICE_NAME), "Acme, Inc");
  EXPECT_EQ(all_.Set(KO_ATTR_NAME, ""), KO_ERR_FAILED);
  EXPECT_EQ(KoDestroy(all_), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(KoDirChangeAddress(all_, "", 0), KO_ERR_FAILED);
}

TEST_F(DirectoryUpkeepTest, ARefusedCreationLeavesNothing) {
  Add("Smith, Ann", 'L');
  Make("#Staff", KO_CREATE_LIST);
  const NameList names = all_.Names();
  const auto files = ListDirectory(office_.path());
  const std::string too_long(127, 'x');

  // A list of post offices does not show the user whose name is taken.
  const ApiHandle list = OpenFilteredDirectory(administrator_, {KO_KIND_POST_OFFICE});
  EXPECT_EQ(KoDirCreate(list, "ann smith", 'P', nullptr, nullptr, nullptr), KO_ERR_DUPLICATE);
  EXPECT_EQ(KoAdd(list, nullptr, KO_CREATE_LIST, "staff"), KO_ERR_DUPLICATE);
  EXPECT_EQ(KoDirCreate(list, too_long.c_str(), 'L', nullptr, nullptr, nullptr),
            KO_ERR_TEXT_TOO_LONG);
  EXPECT_EQ(KoDirCreate(list, "Bob", 'L', too_long.c_str(), nullptr, nullptr),
            KO_ERR_COMMENT_TOO_LONG);
  EXPECT_NE(KoDirCreate(list, "Bob", 'L', nullptr, nullptr, too_long.c_str()), KO_OK);
  EXPECT_EQ(KoDirCreate(list, "Bob", 'B', nullptr, nullptr, nullptr), KO_ERR_FAILED);
  EXPECT_EQ(KoDirCreate(list, "Bob", 'r', nullptr, nullptr, nullptr), KO_ERR_FAILED);
  EXPECT_EQ(KoDirCreate(list, "Bob", 'p', nullptr, "No Where", nullptr), KO_ERR_FAILED);
  EXPECT_EQ(KoCreate(list, "Bob"), KO_ERR_UNSUPPORTED);
  EXPECT_EQ(KoMove(list, At("Ann Smith"), 0, nullptr), KO_ERR_FAILED);

  EXPECT_EQ(all_.Names(), names);
  EXPECT_EQ(ListDirectory(office_.path()), files);
}

TEST_F(DirectoryUpkeepTest, WhicheverWriteFailsABoardIsMadeWholeOrNotAtAll) {
  AllowLeftovers();
  int refused = 0;
  for (int at = 1;; ++at) {
    const std::string name = "#Board " + std::to_string(at);
    KoError answer = KO_OK;
    {
      const ApiSession session = office_.Administrator();
      const ApiHandle boards = session.Open(KO_TYPE_BOARDS);
      // The directory's own writes are its commit, which no failure can take back.
      faults_.Inject(
          {.operation = FileOperation::kWrite, .file = "u0", .at = at, .times = kLasting});
      answer = KoCreate(boards, name.c_str());
    }
    const bool struck = faults_.strikes() != 0;
    faults_.Reset();
    KoRefresh(all_);
    EXPECT_EQ(all_.Find(name) != 0, answer == KO_OK) << name;
    EXPECT_EQ(administrator_.Open(KO_TYPE_BOARDS).Find(name) != 0, answer == KO_OK) << name;
    if (answer != KO_OK) ++refused;
    if (answer == KO_OK || !struck) break;
  }
  EXPECT_GT(refused, 2);
}

TEST_F(DirectoryUpkeepTest, AnAddressMovesAnEntryOrMakesItAnAlias) {
  Add("Far West", 'P');
  Add("North", 'P');
  Add("Bob", 'L');
  Add("Ann", 'L');
  const struct {
    const char* name;
    const char* address;
    KoError answer;
    std::string route;
  } steps[] = {
      {"Ann", "\"Far West\"  desk 4", KO_OK, "l \"Far West\" desk 4"},
      {"Ann", "North", KO_OK, "l \"North\" desk 4"},
      {"Ann", "\"Far West\"", KO_OK, "l Far West"},
      {"Ann", "Bob", KO_OK, "A Bob"},
      {"Bob", "Ann desk 5", KO_ERR_LOOP, "L Central"},
      {"Ann", "No Where", KO_OK, "L \"Central\" No Where"},
      {"North", "555 0100", KO_OK, "P 555 0100"},
      {"North", "Bob desk 5", KO_ERR_BAD_ADDRESS, "P 555 0100"},
      {"North", "\"Far West\" hub", KO_OK, "p Far West"},
      {"Far West", "North", KO_ERR_LOOP, "P "},
      {"North", "", KO_OK, "P "},
  };
  for (const auto& [name, address, answer, route] : steps) {
    EXPECT_EQ(KoDirChangeAddress(At(name), address, 1), answer) << name << " to " << address;
    EXPECT_EQ(RouteOf(name), route) << name << " to " << address;
  }

  // The attribute keeps the mailbox, and with it the password.
  const uint32_t mailbox = At("Bob").Number(KO_ATTR_MAILBOX);
  ASSERT_EQ(all_.Set(KO_ATTR_ADDRESS, "North"), KO_OK);
  ASSERT_EQ(all_.Set(KO_ATTR_LOCATION_NAME, "Central"), KO_OK);
  EXPECT_EQ(all_.Number(KO_ATTR_MAILBOX), mailbox);
  Make("#Staff", KO_CREATE_LIST);
  EXPECT_EQ(all_.Set(KO_ATTR_ADDRESS, "North"), KO_ERR_FAILED);
}

TEST_F(DirectoryUpkeepTest, OnlyACascadeTakesTheEntriesAtAPostOfficeAlong) {
  Add("North", 'P');
  Add("Ann", 'l', "North desk 4");
  Add("South", 'P');
  Add("Bob", 'l', "South");
  Add("Boss", 'A', "Bob");

  const uint16_t cascade = 1;
  EXPECT_EQ(KoDestroyCascade(At("North"), nullptr), KO_OK);
  EXPECT_EQ(KoDestroyCascade(At("South"), &cascade), KO_OK);
  EXPECT_THAT(administrator_.Open(KO_TYPE_DIRECTORY).Names(), ElementsAre("Ann", "Central"));
  EXPECT_EQ(RouteOf("Ann"), "R \"Central\" North desk 4");
}

TEST_F(DirectoryUpkeepTest, ANewNameAdoptsThoseWhoWaitedForItWithoutLosingTheirMail) {
  AddWithAddressText("Ann", 'L', "north  desk 4");
  AddWithAddressText("Bob", 'R', "North");
  AddWithAddressText("Cat", 'R', "Northern");
  AddWithAddressText("Dan", 'R', "\"Doe, Jane\"");
  AddWithAddressText("Hub", 'P', "Doe, Jane");  // cannot be a user's alias
  ASSERT_EQ(SendMail(administrator_, {.subject = "Keep me", .to = {"Ann"}}), KO_OK);

  Add("North", 'P');
  EXPECT_EQ(all_.Text(KO_ATTR_NAME), "North");
  EXPECT_EQ(RouteOf("Ann"), "l \"North\" desk 4");
  EXPECT_EQ(RouteOf("Bob"), "r North");
  EXPECT_EQ(all_.Number(KO_ATTR_MAILBOX), 0U);
  EXPECT_EQ(RouteOf("Cat"), "R \"Central\" Northern");

  AddWithAddressText("Roe, Jane", 'L', "Doe, Jane");  // nor her own
  ASSERT_EQ(all_.Set(KO_ATTR_NAME, "Doe, Jane"), KO_OK);
  EXPECT_EQ(RouteOf("Dan"), "A Doe, Jane");
  EXPECT_EQ(RouteOf("Hub"), "P Doe, Jane");
  EXPECT_EQ(RouteOf("Jane Doe"), "L \"Central\" Doe, Jane");

  ASSERT_EQ(KoDirChangeAddress(At("Ann"), "Central", 0), KO_OK);
  EXPECT_THAT(InboxSubjects(office_.LogIn("Ann")), ElementsAre("Keep me"));
}

TEST_F(DirectoryUpkeepTest, PropertyFlagsAreInheritedUntilTheyAreSet) {
  const auto read = [&] {
    std::pair<uint32_t, uint16_t> answer;
    RequireOk(KoDirGetPropFlags(all_, &answer.first, &answer.second));
    return answer;
  };
  const uint16_t own = 0;
  const uint16_t inherit = 1;
  uint32_t flags = 0x5;
  EXPECT_EQ(KoDirSetPropFlags(At("Central"), &flags, &own), KO_ERR_FAILED);

  Add("North", 'P');
  const auto inherited = read();
  EXPECT_EQ(inherited.second, 1);
  ASSERT_EQ(KoDirSetPropFlags(all_, &flags, &own), KO_OK);
  EXPECT_THAT(read(), testing::Pair(0x5, 0));
  ASSERT_EQ(KoDirSetPropFlags(all_, &flags, &inherit), KO_OK);
  EXPECT_EQ(flags, inherited.first);
  EXPECT_EQ(read(), inherited);
}

TEST_F(DirectoryUpkeepTest, AMobilePostOfficeMakesDoWithTheLocationsThatItKnows) {
  const ApiPostOffice mobile("Home", {{KO_OPT_USER_NAME, "Smith, Ann"}});
  const ApiSession owner = mobile.LogIn("Ann Smith", std::string(kAdministratorPassword));
  const ApiHandle directory = owner.Open(KO_TYPE_DIRECTORY);
  const struct {
    const char* name;
    char asked;
    const char* location;
    char made;
  } cases[] = {
      {"Bob", 'r', nullptr, 'L'}, {"Cat", 'r', "Home", 'L'}, {"North", 'p', "No Where", 'P'},
      {"Dan", 'r', "North", 'r'}, {"Eve", 'L', "Bob", 'A'},
  };
  for (const auto& [name, asked, location, made] : cases) {
    ASSERT_EQ(
        KoDirCreate(directory, name, static_cast<uint16_t>(asked), nullptr, location, nullptr),
        KO_OK);
    EXPECT_EQ(directory.Number(KO_ATTR_KIND_LETTER), static_cast<uint32_t>(made)) << name;
  }
}

TEST_F(DirectoryUpkeepTest, TheOwnPostOfficeTakesOnlyTheNamesOfItsUsersAsRecipients) {
  const ApiSession ann = UserWith("Smith, Ann", 0);
  Add("North", 'P');
  Add("Bob", 'l', "North");
  const ApiHandle message = Compose(administrator_, {.subject = "Hello"});
  const ApiHandle recipients = administrator_.Open(KO_TYPE_RECIPIENTS, message);

  const uint32_t central = all_.GoTo("Central");
  for (const char* name : {"", "Nobody", "Bob", "North"}) {
    EXPECT_EQ(KoAdd(recipients, all_, KO_RECIPIENT_TO, name), KO_ERR_UNDELIVERABLE) << name;
  }
  EXPECT_EQ(KoAdd(recipients, all_, KO_RECIPIENT_TO, "Ann Smith"), KO_OK);
  EXPECT_EQ(KoAdd(recipients, all_, KO_RECIPIENT_TO_MARKED, "Nobody"), KO_OK);
  EXPECT_EQ(KoCurrent(all_), central);
  EXPECT_EQ(KoAdd(recipients, At("North"), KO_RECIPIENT_CC, "Doe, Jane"), KO_OK);
  EXPECT_THAT(recipients.Names(), ElementsAre("Ann Smith", "Nobody", "Jane Doe"));
  ASSERT_EQ(KoSend(message), KO_OK);
  EXPECT_THAT(InboxSubjects(ann), ElementsAre("Hello"));
}

TEST(DirectoryRaceTest, ProcessesGiveEachUserAMailboxAndANameOnlyOnce) {
  constexpr int kProcesses = 4;
  constexpr int kEach = 3;
  const ApiPostOffice office;
  ASSERT_TRUE(RunInChildren(kProcesses, [&](int process) {
    const ApiSession session = office.Administrator();
    const ApiHandle directory = session.Open(KO_TYPE_DIRECTORY);
    for (int i = 0; i < kEach; ++i) {
      const std::string own = "Own " + std::to_string(process) + ", " + std::to_string(i);
      EXPECT_EQ(KoDirCreate(directory, own.c_str(), 'L', nullptr, nullptr, nullptr), KO_OK);
      const std::string shared = "Shared" + std::to_string(i);
      EXPECT_THAT(KoDirCreate(directory, shared.c_str(), 'L', nullptr, nullptr, nullptr),
                  testing::AnyOf(KO_OK, KO_ERR_DUPLICATE));
    }
  }));

  const ApiSession session = office.Administrator();
  const auto mailboxes = OpenFilteredDirectory(session, {KO_KIND_USER}).Numbers(KO_ATTR_MAILBOX);
  EXPECT_EQ(mailboxes.size(), (kProcesses + 1) * kEach);
  EXPECT_EQ(std::set(mailboxes.begin(), mailboxes.end()).size(), mailboxes.size());
  EXPECT_EQ(session.Number(KO_ATTR_ACTIVE_USERS), mailboxes.size());
  EXPECT_THAT(CheckWholePostOffice(office.path()), testing::IsEmpty());
}

}  // namespace
}  // namespace ko::test
