/*
 * Checks the calls that create a shared or a mobile post office, from the options they take to the
 * state they leave behind. Successful creations are judged through sessions opened afterwards,
 * which read attributes, folders and names back. Refused ones are judged by their error code and
 * by what then lies in the target directory. Where a fault is injected to break a creation off
 * half way, it has to be reset before the result is inspected.
 */
#include <string>
#include <vector>

#include "support/api_fixture.h"

namespace ko::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class CreationCallsTest : public ApiTest {
 protected:
  // The name and the password are fixed, so a test that logs in afterwards must use the same two.
  // The second parameter swaps in another creating call of the same signature, such as
  // KoCreateMobilePO.
  static KoError Create(const std::vector<KoOption>& options,
                        decltype(&KoCreateLanPO) create = KoCreateLanPO) {
    return create("Branch", "Open4", options.data(), static_cast<uint16_t>(options.size()));
  }

  const TempDirectory new_;
};

TEST_F(CreationCallsTest, SharedPostOfficeStartsWithItsSettingsAndItsUpdatesBoard) {
  const ApiSession administrator = office_.Administrator();
  EXPECT_EQ(KoTrashEnabled(administrator), 1);
  EXPECT_EQ(KoMsgLogEnabled(administrator), 1);
  EXPECT_EQ(KoVerifyOldCallPassword(administrator, "Keeper7"), KO_OK);
  EXPECT_EQ(administrator.Number(KO_ATTR_SITE_NUMBER_3), 69U);
  EXPECT_EQ(administrator.Number(KO_ATTR_EXCHANGE_SETTING_1), 3600U);
  EXPECT_EQ(administrator.Number(KO_ATTR_SEND_UPDATES), 0U);
  EXPECT_EQ(administrator.Open(KO_TYPE_PROPERTIES).Number(KO_PROPERTY_LOCKOUT_LIMIT), 3U);
  EXPECT_THAT(administrator.Open(KO_TYPE_FILTERED_DIRECTORY).Names(),
              testing::UnorderedElementsAre("##Directory Updates", "Central"));
}

TEST_F(CreationCallsTest, OptionsChooseUpdatesLanguageAndFolderNames) {
  const uint16_t on = 5;
  // The switches point at a 5 and are read back as 1, so a nonzero number counts as on. The null
  // name for the drafts folder is accepted and gives the default, "Drafts".
  const ApiPostOffice office("Filiale", {{KO_OPT_AUTOMATIC_UPDATES, &on},
                                         {KO_OPT_EXCHANGE_SWITCH, &on},
                                         {KO_OPT_LANGUAGE, "de"},
                                         {KO_OPT_TRASH_NAME, "Papierkorb"},
                                         {KO_OPT_DRAFTS_NAME, nullptr}});
  const ApiSession administrator = office.Administrator();
  for (const uint32_t id : {KO_ATTR_AUTOMATIC_UPDATES, KO_ATTR_SEND_UPDATES,
                            KO_ATTR_EXCHANGE_SWITCH, KO_ATTR_COMPARE_OPTION}) {
    EXPECT_EQ(administrator.Number(id), 1U) << std::hex << id;
  }
  EXPECT_EQ(administrator.Number(KO_ATTR_POST_OFFICE_PROPERTY_FLAGS), 17U);

  const ApiSession user = office.NewUser("Meier, Ute");
  const auto folder_name = [&](RecordId id) {
    return ApiHandle(KoOpenFromID(user, id, KO_OBJECT_FOLDERS, 0)).Text(KO_ATTR_NAME);
  };
  EXPECT_EQ(folder_name(kTrashFolder), "Papierkorb");
  EXPECT_EQ(folder_name(kDraftsFolder), "Drafts");
  EXPECT_EQ(folder_name(kSessionLogFolder), "Session Log");
  EXPECT_EQ(folder_name(kStationeryFolder), "Stationery");
}

TEST_F(CreationCallsTest, CallersOwnSetupBlockIsUsedAndFilledIn) {
  // The block goes in and comes out: the code page and the inbox name are taken from it, while the
  // name, the password and the client version are written into it. The 9 and the 1 come back as 0,
  // so a caller must set them again before using the block a second time.
  KoPostOfficeSetup setup{.setup_value = 9, .code_page = 850, .language = "EN", .flags = 1};
  setup.folder_names[KO_SETUP_INBOX] = "Arrivals";
  const std::string pack = TemplateDirectory();
  ASSERT_EQ(Create(ApplicationOptions({{KO_OPT_TEMPLATE_DIRECTORY, pack.c_str()},
                                       {KO_OPT_NEW_DIRECTORY, new_.path().c_str()},
                                       {KO_OPT_SETUP, &setup}})),
            KO_OK);

  const ApiSession administrator(new_.path(), "Branch", "Open4");
  EXPECT_EQ(administrator.Number(KO_ATTR_CODE_PAGE), 850U);
  EXPECT_EQ(administrator.Open(KO_TYPE_FOLDER_SUMMARY).Text(KO_ATTR_NAME), "Arrivals");
  EXPECT_EQ(setup.client_version[1], administrator.Number(KO_ATTR_CLIENT_VERSION));
  EXPECT_STREQ(setup.name, "Branch");
  EXPECT_STREQ(setup.password, "Open4");
  EXPECT_EQ(setup.other_language, 1);
  EXPECT_EQ(setup.setup_value, 0);
  EXPECT_EQ(setup.flags, 0);
}

TEST_F(CreationCallsTest, MissingOrNullOptionStopsItBeforeAnythingIsWritten) {
  const std::vector<KoOption> all = CreationOptions(new_.path());
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].id == KO_OPT_NO_EXTERNAL_PROGRAM) continue;
    SCOPED_TRACE(all[i].id);
    std::vector<KoOption> options = all;
    options[i].value = nullptr;
    // A null folder name stands for the default, so that call would go through and leave files
    // that upset the last check. Leaving such an option out altogether is still an error.
    if (all[i].id < KO_OPT_INBOX_NAME || all[i].id > KO_OPT_USER_FOLDERS_NAME) {
      EXPECT_EQ(Create(options), KO_ERR_MISSING_ARGUMENT);
    }
    options.erase(options.begin() + static_cast<ptrdiff_t>(i));
    EXPECT_EQ(Create(options), KO_ERR_MISSING_ARGUMENT);
  }
  for (const uint32_t id : {KO_OPT_SETUP, KO_OPT_AUTOMATIC_UPDATES}) {
    EXPECT_EQ(Create(CreationOptions(new_.path(), {{id, nullptr}})), KO_ERR_MISSING_ARGUMENT);
  }
  // The list that does for a shared post office lacks the user that a mobile one needs.
  EXPECT_EQ(Create(all, KoCreateMobilePO), KO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(KoCreateLanPO("Branch", "Open4", all.data(), 0), KO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(KoCreateLanPO("Branch", nullptr, all.data(), 15), KO_ERR_MISSING_ARGUMENT);
  EXPECT_THAT(ListDirectory(new_.path()), IsEmpty());
}

TEST_F(CreationCallsTest, ExcludedClientAndExistingPostOfficeAreLeftAlone) {
  new_.Write("qvver.tb", "[VERSIONS]\nVERSION1=1,1,103,8,0,0,3,1,33\n");
  EXPECT_EQ(Create(CreationOptions(new_.path())), KO_ERR_VERSION_EXCLUDED);
  EXPECT_THAT(ListDirectory(new_.path()), ElementsAre("qvver.tb"));

  // Starts the count afresh, so that the zero below speaks for the second creation alone.
  faults_.Reset();
  EXPECT_EQ(Create(CreationOptions(office_.path())), KO_ERR_DUPLICATE);
  EXPECT_EQ(faults_.Count(FileOperation::kWrite), 0);
}

TEST_F(CreationCallsTest, FailureAfterTheFilesWereMadeKeepsItsOwnCode) {
  // Another program takes the directory as soon as the session is open.
  faults_.BeforeEachCall([&, opened = false](const FileCall& call) mutable {
    // The flag lives in the mutable lambda and lets the fault be injected once, at the first call
    // on a file with this ending. Later calls return early.
    if (opened || !call.name.ends_with(".QVT")) return;
    opened = true;
    faults_.Inject({.operation = FileOperation::kLock, .file = "qvpods", .times = kLasting});
  });
  EXPECT_EQ(Create(CreationOptions(new_.path())), KO_ERR_LOCK_TIMEOUT);
  // The lock fault is a lasting one and would hit the check as well.
  faults_.Reset();
  EXPECT_THAT(CheckPostOffice(new_.path()), IsEmpty());
}

TEST_F(CreationCallsTest, MobilePostOfficeBelongsToItsUser) {
  const ApiPostOffice laptop("Laptop",
                             {{KO_OPT_USER_NAME, "Smith, Ann"}, {KO_OPT_USER_PASSWORD, "Travel5"}});
  const ApiSession ann = laptop.LogIn("Ann Smith", "Travel5");
  EXPECT_EQ(ann.Number(KO_ATTR_OBJECT_TYPE), KO_OBJECT_MOBILE_SESSION);
  EXPECT_EQ(KoLoginType(ann), KO_LOGIN_ADMINISTRATOR_USER);
  EXPECT_EQ(ann.Number(KO_ATTR_MOBILE), ann.Number(KO_ATTR_MAILBOX));
  char name[7];
  // "Laptop" has 6 letters, and the answer is 7 because this call counts the terminator too.
  EXPECT_EQ(KoPostOfficeName(ann, name, sizeof name), sizeof name);
  EXPECT_STREQ(name, "Laptop");
  EXPECT_THAT(CheckPostOffice(laptop.path()), IsEmpty());
}

TEST_F(CreationCallsTest, MobilePostOfficeWithoutItsUserIsAFailure) {
  // The user is given the name that Create gives the post office, and the two may not share one.
  EXPECT_EQ(Create(CreationOptions(new_.path(), {{KO_OPT_USER_NAME, "Branch"}}), KoCreateMobilePO),
            KO_ERR_DUPLICATE);
}

}  // namespace
}  // namespace ko::test
