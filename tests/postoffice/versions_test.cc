#include "postoffice/versions/profile_file.h"
#include "postoffice/versions/version_table.h"
#include "store/post_office_open_block.h"
#include "support/post_office_fixture.h"
#include "support/require_step.h"
#include "support/scoped_environment.h"

namespace ko::test {
namespace {

TEST(ProfileFileTest, ReadsValuesAsAnAdministratorWritesThem) {
  const ScopedEnvironment set("KO_SET", "0123456789");
  const ScopedEnvironment unset("KO_UNSET", std::nullopt);
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"[Other]\nkey=no\n[sec]\r\n\r\n; key=no\r\nKEY \t= \tyes \r\n", "yes "},
      {"text [se\n[Sec] more\nkey=a=b>c", "a=b"},
      {"[Sec]\n key=indented", "none"},
      {"[Sec]\nstray\nkey=late", "none"},
      {"[Sec]\n[Next]\nkey=late", "none"},
      {"[Sec]\nkey=\nkey=second", "none"},
      {"[Sec", "none"},
      {"[Sec]\nkey=%%%KO_UNSET%5%", "%%KO_UNSET%5%"},
      {"[Sec]\nkey=%ko_set%%KO_SET%", "0123456789012345"},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(ProfileFile(text).ProfileGetString("Sec", "key", "none", 16), value) << text;
  }
}

TEST(ClientVersionTest, PacksIntoTheDocumentedBits) {
  const ClientInfo version{VersionKind::kExcluded, 3, 102, 8, 1, 2, 3, 1, 33};
  ASSERT_OK_AND_ASSIGN(const PackedVersion packed, PackVersion(version));
  EXPECT_THAT(packed.words, testing::ElementsAre(0x418CC000, 0x81206821));
  EXPECT_THAT(UnpackVersion(packed), IsOkAndHolds(version));
}

TEST(VersionTableTest, AdmitsAndRefusesTheClient) {
  const TempDirectory directory;
  EXPECT_OK(CheckClientVersion(directory.path(), kTestClient));
  EXPECT_THAT(CheckClientVersion(directory.path(), {}), FailsWith(Status::kBadProgram));

  // The client is program 1 on platform 103, in version 8.0.0.3.1.33.
  const std::pair<std::string_view, Status> cases[] = {
      {"VERSION1=0,127,1023,8,0,0,3,1,33", Status::kOk},
      {"VERSION1=0,127,1023,8,0,0,3,1,34", Status::kVersionTooOld},
      {"VERSION1=0,1,103,8,15,15,127,3,1023", Status::kOk},
      {"VERSION1=0,2,103,9,0,0,0,0,0", Status::kOk},
      {"VERSION1=0,1,104,9,0,0,0,0,0", Status::kOk},
      {"VERSION1=1,1,103,8,0,0,3,1,32\nVERSION2=1,127,103,8,0,0,3,1,33", Status::kVersionExcluded},
      {"VERSION1=1,1,103,8,0,0,3,1,1023", Status::kOk},
      {"VERSION1=3,127,1023,6,0,0,0,0,0", Status::kOk},
      {"VERSION1=2,0,0,0,0,0,0,0,0\nVERSION3=garbage", Status::kOk},
      {"VERSION1=0,127,1023,6,0,0,0,0", Status::kBadVersionEntry},
      {"VERSION1=4,127,1023,6,0,0,0,0,0", Status::kBadVersionKind},
      {"VERSION1=,,,,,,,,", Status::kBadProgram},
      {"VERSION1=0,1,-1,6,0,0,0,0,0", Status::kBadPlatform},
      {"VERSION1=0,1,1,65542,0,0,0,0,99999999999999999999", Status::kBadVersion},
  };
  for (const auto& [entries, status] : cases) {
    directory.Write(kVersionTableName, "[VERSIONS]\n" + std::string(entries));
    EXPECT_THAT(CheckClientVersion(directory.path(), kTestClient), FailsWith(status)) << entries;
  }

  directory.Write(kVersionTableName, std::string(ProfileFile::kMaxSize, '['));
  EXPECT_OK(CheckClientVersion(directory.path(), kTestClient));
  directory.Write(kVersionTableName, std::string(ProfileFile::kMaxSize + 1, ' '));
  EXPECT_THAT(CheckClientVersion(directory.path(), kTestClient), FailsWith(Status::kNoBuffer));
}

TEST(VersionTableTest, NamesTheApplicationInFourteenCharacters) {
  const TempDirectory directory;
  PostOfficeOpenBlock blank;
  blank.directory = directory.path();
  blank.client.client_words = RequireStep(PackVersion(kTestClient)).words;
  EXPECT_EQ(FillIdentityStrings(blank), Status::kFileNotFound);

  for (const auto& [program, application] : {std::pair{"NineChars,1", "NineChars-Plat"},
                                             {"TwelveLetter,1", "TwelveLett-Pla"},
                                             {"Other,2", "-Platfor"}}) {
    directory.Write(kVersionTableName,
                    "[PLATFORMS]\nPLATFORM1=Platfor,103\n[PROGRAMS]\n"
                    "PROGRAM1=no comma\nPROGRAM2=" +
                        std::string(program));
    PostOfficeOpenBlock block = blank;
    ASSERT_OK(FillIdentityStrings(block));
    EXPECT_EQ(block.client.application, application);
    EXPECT_EQ(block.client.version, "8003133");
  }
}

}  // namespace
}  // namespace ko::test
