#include "platform/path.h"
#include "postoffice/settings.h"
#include "postoffice/shutdown.h"
#include "support/child_process.h"
#include "support/session_fixture.h"

namespace ko::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class SessionOpenTest : public SessionTest {
 protected:
  ApiResult<std::unique_ptr<Session>> TryOpen(const std::vector<KoOption>& options) const {
    return Session::Open(office_.path(), options, TestServices());
  }
};

TEST_F(SessionOpenTest, TheAdministratorComesAndGoesAndLeavesNoTemporaryFile) {
  auto session = Open();
  EXPECT_EQ(session->GetType(), KO_OBJECT_LAN_SESSION);
  EXPECT_EQ(session->PostOfficeName(), kPostOfficeName);
  EXPECT_THAT(ListDirectory(temp_.path()), ElementsAre(testing::EndsWith(".QVT")));
  EXPECT_EQ(ListDirectory(temp_.path())[0].find_first_not_of("0123456789ABCDEF"), 8);
  EXPECT_EQ(session->TempDirectory(),
            WithTrailingSeparator(temp_.PathOf(ListDirectory(temp_.path())[0])));

  ASSERT_OK(LogIn(*session, kPostOfficeName, kAdministratorPassword));
  EXPECT_EQ(session->LoginKind(), KO_LOGIN_POST_OFFICE);
  EXPECT_EQ(session->RightsMask(), KO_RIGHT_ALL);
  ASSERT_OK(session->Logout());
  EXPECT_FALSE(session->IsLoggedIn());

  session.reset();
  EXPECT_THAT(ListDirectory(temp_.path()), IsEmpty());
}

TEST_F(SessionOpenTest, TheNextOpenRemovesTheWorkFilesOfSessionsThatDiedAndNoOthers) {
  const TempDirectory diary;
  const auto work_directories = [&] {
    std::vector<std::string> names = ListDirectory(temp_.path());
    std::erase_if(names, [](const std::string& name) { return !name.ends_with(".QVT"); });
    return names;
  };
  const ProcessSignal ready;
  const auto run_session = [&](const std::string& name, bool dies) {
    return [&, name, dies] {
      const auto session = Open();
      WriteWholeFile(JoinPath(session->TempDirectory(), "00000001.S00"), "Text in the clear");
      diary.Write(name, LastName(WithoutTrailingSeparator(session->TempDirectory())));
      ready.Send();
      if (dies) KillThisProcess();
      WaitToBeKilled();
    };
  };
  // The live one comes first, or its own open could clear up after the dead one.
  ChildProcess live(run_session("live", false));
  ready.Await();
  ChildProcess dead(run_session("dead", true));
  ready.Await();
  ASSERT_EQ(dead.Wait(), ChildEnd::kKilled);
  const std::string dead_directory = diary.Read("dead");
  const std::string live_directory = diary.Read("live");
  ASSERT_TRUE(temp_.Has(dead_directory + "/00000001.S00"));

  auto session = Open();
  const std::string own(LastName(WithoutTrailingSeparator(session->TempDirectory())));
  EXPECT_THAT(work_directories(), testing::UnorderedElementsAre(live_directory, own));
  EXPECT_TRUE(temp_.Has(live_directory + "/00000001.S00"));
  auto second = Open();
  EXPECT_TRUE(temp_.Has(own));

  live.Kill();
  second.reset();
  session.reset();
  EXPECT_THAT(work_directories(), ElementsAre(live_directory));
  session = Open();
  EXPECT_THAT(work_directories(), ElementsAre(testing::Ne(live_directory)));
}

TEST_F(SessionOpenTest, AMissingDirectoryOrTemporaryDirectoryFailsTheOpen) {
  EXPECT_THAT(Session::Open(office_.PathOf("nowhere"), TestOptions(), TestServices()),
              FailsWith(ApiError::kOpenFailed));
  const ScopedEnvironment missing("TMP", temp_.PathOf("nowhere"));
  EXPECT_THAT(TryOpen(TestOptions()), FailsWith(ApiError::kFailed));
}

TEST_F(SessionOpenTest, EachRequiredOptionIsMissedAndNoneMayBeNull) {
  const uint32_t platform = 0x10000 + 103;
  const uint16_t numbers[] = {0, 1, 2, 3, 8};
  const std::vector<KoOption> required = {
      {KO_OPT_APPLICATION_NAME, "Tests"},   {KO_OPT_CLIENT_PLATFORM, &platform},
      {KO_OPT_CLIENT_MAJOR, &numbers[4]},   {KO_OPT_CLIENT_MINOR, &numbers[2]},
      {KO_OPT_CLIENT_RELEASE, &numbers[1]}, {KO_OPT_CLIENT_SUB, &numbers[3]},
  };
  std::vector<KoOption> all = required;
  all.push_back({KO_OPT_CLIENT_PROGRAM, &numbers[1]});
  all.push_back({KO_OPT_CLIENT_PROGRAM, &numbers[0]});  // the first one counts
  ASSERT_OK_AND_ASSIGN(const auto session, TryOpen(all));
  EXPECT_THAT(session->GetNumber(KO_ATTR_CLIENT_PROGRAM), IsOkAndHolds(1 << 23 | 103 << 13));
  EXPECT_THAT(session->GetNumber(KO_ATTR_CLIENT_VERSION), IsOkAndHolds(0x82300800));
  EXPECT_EQ(session->client().application_id, 2);

  for (size_t i = 0; i < required.size(); ++i) {
    std::vector<KoOption> options = all;
    options[i].value = nullptr;
    EXPECT_THAT(TryOpen(options), FailsWith(ApiError::kFailed)) << i;
    options[i].id = KO_VALUE_TEXT;
    EXPECT_THAT(TryOpen(options), FailsWith(ApiError::kMissingArgument)) << i;
  }
}

TEST_F(SessionOpenTest, TheVersionTableRefusesClientsAndTheEngine) {
  const std::pair<std::string, ApiError> cases[] = {
      {"0,1,103,9,0,0,0,0,0", ApiError::kVersionTooOld},
      {"1,1,103,8,0,0,3,1,33", ApiError::kVersionExcluded},
      {"1,3,103,8,0,0,3,1,33", ApiError::kVersionExcluded},
      {"1,2,103,8,0,0,3,1,33", ApiError::kOk},
  };
  for (const auto& [entry, answer] : cases) {
    office_.Write("qvver.tb", "[VERSIONS]\r\nVERSION1=" + entry + "\r\n");
    EXPECT_EQ(TryOpen(TestOptions()).status(), answer) << entry;
  }
}

TEST_F(SessionOpenTest, AShutDownPostOfficeOpensOnlyOnRequest) {
  ASSERT_OK(ShutdownPostOffice(OpenAsAdministrator()->GetPostOffice(), 0));
  EXPECT_THAT(TryOpen(TestOptions()), FailsWith(ApiError::kShutDown));
  const uint16_t on = 1;
  EXPECT_OK(TryOpen(TestOptions({{KO_OPT_IGNORE_SHUTDOWN, &on}})));
}

TEST_F(SessionOpenTest, TheStoredFactsDecideWhatKindOfSessionItIs) {
  EXPECT_EQ(Open()->ReservedEntryId(), 0);
  office_.AddEntry(EntryKind::kBoard, "A board", {{FieldTag::kBoardSubtype, 4U}});
  office_.AddEntry(EntryKind::kList, "A list", {{FieldTag::kBoardSubtype, 5U}});
  const RecordId reserved =
      office_.AddEntry(EntryKind::kBoard, "Updates", {{FieldTag::kBoardSubtype, 5U}});
  office_.SetField(kMessageIndexRecord, FieldTag::kMobileMailbox, 7U);
  office_.SetSetting(FieldTag::kPostOfficeFlags, kAutomaticUpdatesSetting | kCompareSetting);

  const auto session = Open();
  EXPECT_EQ(session->ReservedEntryId(), reserved);
  EXPECT_TRUE(session->IsMobileSession());
  EXPECT_TRUE(session->own_post_office().automatic_updates());
  EXPECT_EQ(session->CompareFlags(), kComparePostOfficeOption);
}

}  // namespace
}  // namespace ko::test
