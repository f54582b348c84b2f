#include "postoffice/post_office.h"

#include <filesystem>

#include "login_fixture.h"
#include "platform/file_names.h"
#include "platform/path.h"
#include "postoffice/external_program.h"
#include "postoffice/settings.h"
#include "postoffice/versions/version_table.h"
#include "store/io/store_file.h"
#include "store/io/trouble_log.h"
#include "store/post_office_handle.h"
#include "store/records/containers.h"
#include "support/require_step.h"
#include "support/scoped_environment.h"

namespace ko::test {
namespace {

using testing::HasSubstr;

class OpenTest : public PostOfficeTest {
 protected:
  OpenTest() { office_.Write(kTroubleLogName, ""); }

  // Plays the external program, which leaves its result just before the engine looks for it.
  void PlayProgram(const std::function<void()>& leaves_result) {
    faults_.BeforeEachCall([leaves_result, looks = 0](const FileCall& call) mutable {
      const bool looking = call.operation == FileOperation::kInspect && call.name == kResult;
      if (looking && ++looks == 2) leaves_result();
    });
  }

  static constexpr std::string_view kResult = "regchang.tmp";
  ScopedEnvironment no_tmp_{"TMP", std::nullopt};
  ScopedEnvironment no_temp_{"TEMP", std::nullopt};
};

TEST_F(OpenTest, TakesItsNamesFromThePostOffice) {
  office_.SetField({kDirectoryFile, office_.own_entry().id}, FieldTag::kName,
                   "A name of more than twenty");
  ASSERT_OK_AND_ASSIGN(auto post_office, OpenPostOffice(WithTrailingSeparator(office_.path()), {},
                                                        RequireStep(PackVersion(kTestClient))));
  const PostOfficeHandle& store = post_office->store();
  EXPECT_EQ(store.directory(), office_.path());
  EXPECT_EQ(store.name(), "A name of more than ");
  EXPECT_EQ(store.client().application, "Mail-P103");
  EXPECT_EQ(store.client().version, "80006821");
  EXPECT_OK(ClosePostOffice(std::move(post_office)));
}

TEST_F(OpenTest, HoldsItsFilesAsTheSettingsSay) {
  const auto writable = [](PostOffice& post_office) {
    return post_office.store().open_files().Find(kMessageTextFile)->io().file.mode().writes();
  };
  EXPECT_TRUE(writable(*office_.Open()));
  EXPECT_FALSE(office_.Open()->store().mode().lock_stamps);

  office_.SetSetting(FieldTag::kPostOfficeFlags, kHoldFilesReadOnlySetting | kLockStampsSetting);
  EXPECT_FALSE(writable(*office_.Open()));
  EXPECT_TRUE(writable(*office_.Open({.flags = {.hold_for_writing = true}})));
  EXPECT_TRUE(office_.Open()->store().mode().lock_stamps);
  office_.AddUser(kJane, "Secret");
  EXPECT_OK(TryLogin(*office_.Open(), kJane, Typing("Secret")));

  const auto alone = office_.Open({.flags = {.exclusive = true}});
  EXPECT_THAT(office_.TryOpen(), FailsWith(Status::kSharingViolation));
}

TEST_F(OpenTest, RefusesAClientOrAnEngineThatTheTableHasNotAdmitted) {
  ClientInfo refused = kTestClient;
  refused.kind = VersionKind::kExcluded;
  EXPECT_THAT(OpenPostOffice(office_.path(), {}, RequireStep(PackVersion(refused))),
              FailsWith(Status::kVersionExcluded));

  office_.Write(kVersionTableName, "[VERSIONS]\nVERSION1=1,3,102,8,0,0,3,1,1");
  EXPECT_THAT(office_.TryOpen(), FailsWith(Status::kBadVersion));
  EXPECT_OK(office_.TryOpen({.flags = {.skip_version_check = true}}));
}

TEST_F(OpenTest, CheckModeDoesWithoutTheDirectory) {
  SkipFinalCheck();
  ASSERT_OK(qFileRemove(office_.PathOf("qvpods.00")));
  EXPECT_THAT(office_.TryOpen(), FailsWith(Status::kNoGeneration));
  ASSERT_OK_AND_ASSIGN(auto post_office, office_.TryOpen({.flags = {.check_mode = true}}));
  EXPECT_EQ(post_office->store().name(), "Unknown");
  EXPECT_OK(ClosePostOffice(std::move(post_office)));
}

TEST_F(OpenTest, ACloseLetsGoOfEverythingWhateverItAnswers) {
  auto locked = office_.Open();
  ASSERT_OK(LockStoreFile(locked->store(), kDirectoryFile));
  EXPECT_EQ(ClosePostOffice(std::move(locked)), Status::kFileStillLocked);
  auto poisoned = office_.Open();
  poisoned->store().Poison();
  EXPECT_OK(ClosePostOffice(std::move(poisoned)));

  EXPECT_OK(office_.TryOpen({.flags = {.exclusive = true}}));
}

TEST_F(OpenTest, AMissingExternalProgramIsLoggedOnceUnderTheFirstName) {
  EXPECT_OK(TryLogin(*office_.Open({.flags = {.skip_external_program = true}}), kPostOfficeName,
                     Typing(kAdministratorPassword)));
  const auto post_office = office_.Open();
  EXPECT_EQ(office_.Read(kTroubleLogName), "");

  EXPECT_EQ(TryLogin(*post_office, "First", Typing("")), Status::kKeyNotFound);
  EXPECT_EQ(TryLogin(*post_office, "Second", Typing("")), Status::kKeyNotFound);
  EXPECT_EQ(office_.Read(kTroubleLogName),
            "/D=01/02/03 10:20:30 /S=Warn /E=NAP2 /U=First /A=Mail-P103 /V=80006821 "
            "/F=QVREGMOD.EXE /O=0 /P=Central /R=0 /T=N\r\n");

  office_.Open({.caller_name = "Robot"});
  EXPECT_THAT(office_.Read(kTroubleLogName), HasSubstr("/U=Robot"));
}

TEST_F(OpenTest, OnlyAFreshResultAboveTwoIsAFailureOfTheExternalProgram) {
  office_.Write(kResult, "3");
  EXPECT_EQ(RunExternalProgram(office_.path()), TroubleEvent::kExternalProgramSilent);

  PlayProgram([&] { office_.Write(kResult, " +3 changes"); });
  EXPECT_FALSE(office_.Open({.caller_name = "Robot"})->store().poisoned());
  EXPECT_THAT(office_.Read(kTroubleLogName), HasSubstr("/S=Err /E=NAP1"));

  for (const char* const harmless : {"2", "abc"}) {
    PlayProgram([&] { office_.Write(kResult, harmless); });
    EXPECT_EQ(RunExternalProgram(office_.path()), TroubleEvent::kNone);
    EXPECT_FALSE(office_.Has(kResult));
  }

  office_.Write("elsewhere", "3");
  std::error_code no_links;
  PlayProgram([&] {
    std::filesystem::create_symlink(office_.PathOf("elsewhere"), office_.PathOf(kResult), no_links);
  });
  const TroubleEvent through_link = RunExternalProgram(office_.path());
  if (no_links) GTEST_SKIP() << "this system makes no symbolic links";
  EXPECT_EQ(through_link, TroubleEvent::kNone);
}

}  // namespace
}  // namespace ko::test
