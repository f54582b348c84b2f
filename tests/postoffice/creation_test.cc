/*
 * Creates post offices from a template directory and checks both what a successful creation
 * contains and what a refused or broken one leaves behind. Most tests call Create, which builds in
 * `target_`, a directory below the otherwise empty `parent_`, so a file that goes astray shows up
 * in the parent's listing. After a failure, ExpectNoStoreFiles tells whether the same target can
 * be tried again, and several tests do try it again without clearing it.
 */
#include "postoffice/creation/creation.h"

#include <map>
#include <set>

#include "login_fixture.h"
#include "postoffice/creation/template_pack.h"
#include "postoffice/settings.h"
#include "postoffice/versions/version_table.h"
#include "store/current_time.h"
#include "store/io/store_file.h"
#include "store/post_office_handle.h"
#include "store/records/record_calls.h"
#include "store/records/store_file_reference.h"
#include "support/child_process.h"
#include "support/require_step.h"

namespace ko::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::IsSubsetOf;

class CreationTest : public testing::Test {
 protected:
  Status Create(const std::string& from = TemplateDirectory()) const {
    return CreatePostOffice(from, target_, kPostOfficeName, TestSetup());
  }

  // Nothing stands in the way of the next creation, and nothing lies outside the target.
  void ExpectNoStoreFiles() const {
    // The target itself may be missing or present after a failure; both are accepted.
    ASSERT_THAT(ListDirectory(parent_.path()), IsSubsetOf({"new"}));
    if (!parent_.Has("new")) return;
    // These three files may stay, as they do not stop a later creation. A single store file would,
    // by making it answer that the key is a duplicate.
    ASSERT_THAT(ListDirectory(target_), IsSubsetOf({"nftcheck", "qvnft.lg", "qvver.tb"}));
  }

  FakeClock clock_;
  FaultyFileSystem faults_;
  TempDirectory parent_;
  // Built from `parent_`, so it has to be declared after it. This is only a path; the directory
  // does not exist yet.
  std::string target_ = parent_.PathOf("new");
};

TEST_F(CreationTest, ANewPostOfficeIsSoundAndTakesItsAdministrator) {
  ASSERT_OK(Create());
  EXPECT_THAT(ListDirectory(target_),
              ElementsAre("nftcheck", "qvnft.lg", "qvpodd.00", "qvpodd.bk", "qvpods.00",
                          "qvpombox.00", "qvpomi.00", "qvpoms.00", "qvver.tb", "u0000065.00"));
  EXPECT_EQ(parent_.Read("new/qvpodd.bk"), parent_.Read("new/qvpodd.00"));
  EXPECT_THAT(CheckPostOffice(target_), IsEmpty());

  // Opening needs the version that this check returns, so the check comes first.
  ASSERT_OK_AND_ASSIGN(const PackedVersion client, CheckClientVersion(target_, kTestClient));
  ASSERT_OK_AND_ASSIGN(const auto post_office, OpenPostOffice(target_, {}, client));
  EXPECT_EQ(TryLogin(*post_office, kPostOfficeName, Typing("guess")), Status::kWrongPassword);
  ASSERT_OK(LoginUser(*post_office, kPostOfficeName, Typing(kAdministratorPassword)));
  EXPECT_EQ(post_office->login_flags(), (LoginResultFlags{.post_office = true, .own_entry = true}));
}

TEST_F(CreationTest, NoTwoFilesShareAKey) {
  std::set<CipherState::Base> keys;
  for (int i = 0; i < 2; ++i) {
    const TestPostOffice office;
    const auto post_office = office.Open();
    for (const StoreFileId id :
         {kDictionaryFile, office.own_entry().mailbox, office.AddUser("Bob").mailbox}) {
      // The reference keeps the file open; Find looks among the open files only.
      ASSERT_OK_AND_ASSIGN(const auto file, StoreFileReference::Open(post_office->store(), id));
      keys.insert(post_office->store().open_files().Find(id)->cipher().base());
    }
  }
  // Two post offices with three files each. A key used twice, within one post office or in both,
  // would make the set smaller.
  EXPECT_EQ(keys.size(), 6);
}

TEST_F(CreationTest, TheSetupReachesEveryFile) {
  PostOfficeSetup setup{.setup_value = -1,
                        .code_page = kCodePageOemLatin1,
                        .compare_flag = true,
                        .language = "Ko",
                        .password = "x"};
  setup.folder_names.back() = "Ordner";
  const TestPostOffice office("Seoul", setup);
  const auto post_office = office.Open();
  PostOfficeHandle& store = post_office->store();

  EXPECT_EQ(store.text_settings().store_code_page, kCodePageOemLatin1);
  EXPECT_TRUE(store.text_settings().compare_flag);
  EXPECT_THAT(GetPostOfficeSetting(*post_office, FieldTag::kPostOfficeFlags), IsOkAndHolds(0x100C));
  // The two letters are read as one little-endian number: 'K' is 0x4B and 'o' is 0x6F.
  EXPECT_THAT(GetPostOfficeSetting(*post_office, FieldTag::kLanguage), IsOkAndHolds(0x6F4B));
  // The setup value of -1 is not stored as a number; the field is left out.
  EXPECT_THAT(GetPostOfficeSetting(*post_office, FieldTag::kSetupValue),
              FailsWith(Status::kFieldAbsent));

  ASSERT_OK_AND_ASSIGN(const auto dictionary, StoreFileReference::Open(store, kDictionaryFile));
  EXPECT_THAT(GetRecordValue(store, {kDictionaryFile, kHeaderRecord}, FieldTag::kFileCreationDate),
              IsOkAndHolds(CurrentDate()));
  ASSERT_OK_AND_ASSIGN(const uint32_t unique_id, GetStoreFileUniqueId(store, kDictionaryFile));
  EXPECT_NE(unique_id, 0);
  EXPECT_THAT(GetStoreFileUniqueId(store, kMessageIndexFile), IsOkAndHolds(unique_id));

  const StoreFileId mailbox = office.own_entry().mailbox;
  // The mailbox has to be open while its records are read below, although `file` is not used
  // again.
  ASSERT_OK_AND_ASSIGN(const auto file, StoreFileReference::Open(store, mailbox));
  EXPECT_THAT(GetRecordText(store, {mailbox, kUserFoldersRoot}, FieldTag::kFolderName),
              IsOkAndHolds("Ordner"));
  EXPECT_THAT(GetRecordText(store, {mailbox, kInboxFolder}, FieldTag::kFolderName),
              IsOkAndHolds("Inbox"));
  for (const StoreFileId id : {kDirectoryFile, mailbox}) {
    EXPECT_THAT(GetRecordValue(store, {id, kEntriesByWideName}, FieldTag::kPartTag),
                IsOkAndHolds(244));
  }
  EXPECT_THAT(office.Check(), IsEmpty());
}

TEST_F(CreationTest, BadArgumentsAreRefusedBeforeAnythingIsWritten) {
  const auto create = [&](std::string_view name, const PostOfficeSetup& setup) {
    return CreatePostOffice(TemplateDirectory(), target_, name, setup);
  };
  for (const std::string_view name : {"", "Doe, Jane", " Padded", "Two  blanks"}) {
    EXPECT_EQ(create(name, TestSetup()), Status::kBadArgument) << name;
  }
  // Here the language is missing. The next two cases supply it, so that the password is what they
  // fail on.
  EXPECT_EQ(create("HQ", {.password = "x"}), Status::kBadArgument);
  EXPECT_EQ(create("HQ", {.language = "en"}), Status::kPasswordMissing);
  EXPECT_EQ(create("HQ", {.language = "en", .password = std::string(64, 'x')}),
            Status::kPasswordTooLong);
  // The directory above the target is missing too, and creation does not make it.
  target_ = parent_.PathOf("missing/new");
  EXPECT_EQ(Create(), Status::kBadPath);
  // Even the target directory was not created by the refused calls.
  EXPECT_THAT(ListDirectory(parent_.path()), IsEmpty());
}

TEST_F(CreationTest, NeverHarmsAPostOfficeThatIsThere) {
  const TestPostOffice office;
  const auto snapshot = [&] {
    std::map<std::string, std::string> files;
    for (const std::string& name : ListDirectory(office.path())) files[name] = office.Read(name);
    return files;
  };
  const auto before = snapshot();
  target_ = office.path();
  EXPECT_EQ(Create(), Status::kDuplicateKey);
  // A plain truth check keeps the contents of whole files out of the failure message.
  EXPECT_TRUE(snapshot() == before);

  target_ = parent_.path();
  // One leftover store file, even with an unusual number, is enough to refuse the directory. The
  // listing below shows that nothing was added to it.
  parent_.Write("qvpomi.57", "all that is left");
  EXPECT_EQ(Create(), Status::kDuplicateKey);
  EXPECT_THAT(ListDirectory(target_), ElementsAre("qvpomi.57"));
}

TEST(ConcurrentCreationTest, OneOfSeveralWinsTheDirectory) {
  const TempDirectory target;
  const TempDirectory winners;
  EXPECT_TRUE(RunInChildren(4, [&](int child) {
    const Status created = CreatePostOffice(TemplateDirectory(), target.path(), "HQ", TestSetup());
    EXPECT_THAT(created, testing::AnyOf(Status::kOk, Status::kDuplicateKey));
    // The children share no memory with the parent, so a winner reports itself by a file named
    // after its number.
    if (IsOk(created)) winners.Write(std::to_string(child), "");
  }));
  EXPECT_THAT(ListDirectory(winners.path()), testing::SizeIs(1));
  EXPECT_THAT(CheckPostOffice(target.path()), IsEmpty());
}

TEST_F(CreationTest, ACutOrHostilePackGivesAStatus) {
  const std::string good = ReadWholeFile(TemplateDirectory() + "/QVPOPACK");
  // Overwrites bytes in a copy and keeps the size, so each case differs from the good pack in one
  // spot.
  const auto with = [&](size_t offset, std::string_view bytes) {
    return std::string(good).replace(offset, bytes.size(), bytes);
  };
  // Four entries come before this one, and the first image follows directly behind it.
  constexpr size_t kLastEntry = kPackCountSize + 4 * kPackEntrySize;
  constexpr size_t kFirstImage = kLastEntry + kPackEntrySize;
  // The NUL ends the new name; without it the rest of the old name would be read as part of it.
  // The case that fills the whole name field leaves the NUL out on purpose.
  const auto named = [&](const std::string& name) { return with(kLastEntry, name + '\0'); };
  const std::pair<std::string, Status> cases[] = {
      {"", Status::kShortTransfer},
      {good.substr(0, 100), Status::kShortTransfer},
      {good.substr(0, good.size() - 1), Status::kShortTransfer},
      {with(0, "\xFF\xFF"), Status::kShortTransfer},
      {with(kLastEntry + 24, "\xF0\xFF\xFF\xFF"), Status::kShortTransfer},
      {with(kLastEntry + 28, "\xFF\x03"), Status::kShortTransfer},
      {named("../escaped"), Status::kBadPath},
      {named("..\\escaped"), Status::kBadPath},
      {named("c:escaped"), Status::kBadPath},
      {named(".."), Status::kBadPath},
      {named(""), Status::kBadPath},
      {with(kLastEntry, std::string(kPackNameSize, 'x')), Status::kBadPath},
      {named("qvpods.00"), Status::kDuplicateKey},
      {named("other"), Status::kFileNotFound},
      {with(kFirstImage + 600, "damaged key page"), Status::kDamaged},
      {with(kFirstImage + 1100, "damaged header"), Status::kDamaged},
  };

  const TempDirectory source;
  EXPECT_EQ(Create(source.path()), Status::kBadPath);
  // An empty version table gets past the first refusal, so the cases below fail on the pack.
  source.Write(kVersionTableName, "");
  for (const auto& [pack, status] : cases) {
    source.Write(kTemplatePackName, pack);
    EXPECT_EQ(Create(source.path()), status);
    // All cases use the same target, so what one left behind would also spoil the next.
    ExpectNoStoreFiles();
  }
}

TEST_F(CreationTest, AFailureAtAnyWriteLeavesRoomForAnotherTry) {
  for (int write = 1;; ++write) {
    SCOPED_TRACE(write);
    faults_.Inject({.operation = FileOperation::kWrite, .at = write, .times = kLasting});
    const Status created = Create();
    // Success and a failed write exclude each other: no write error may be swallowed, and no
    // failure may come from elsewhere.
    ASSERT_EQ(IsOk(created), faults_.strikes() == 0);
    faults_.Reset();
    if (IsOk(created)) break;
    // An assertion in the helper returns only from the helper. Without this wrapper the loop would
    // go on after it failed.
    ASSERT_NO_FATAL_FAILURE(ExpectNoStoreFiles());
  }
  // This post office was made in the directory where all the earlier attempts had failed.
  EXPECT_THAT(CheckPostOffice(target_), IsEmpty());
}

}  // namespace
}  // namespace ko::test
