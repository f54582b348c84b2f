#include "messages/folders/folder_fixture.h"

namespace ko::test {
namespace {

using std::string_literals::operator""s;
using testing::ElementsAre;
using testing::IsSupersetOf;

using FolderListTest = FolderTest;

TEST_F(FolderListTest, SummaryHoldsTheInboxAndTheOutbox) {
  ASSERT_EQ(SendMail(ann_, {.subject = "Hi", .to = {kBob}}), KO_OK);
  const ApiHandle summary = bob_.Open(KO_TYPE_FOLDER_SUMMARY);
  ASSERT_EQ(KoRefresh(summary), 1);
  EXPECT_EQ(summary.Number(KO_ATTR_MESSAGE_COUNT), 1U);
  EXPECT_EQ(summary.Number(KO_ATTR_UNREAD_COUNT), 1U);
  EXPECT_GT(summary.Number(KO_ATTR_STORED_BYTES), 0U);

  EXPECT_THAT(summary.Names(), ElementsAre("Inbox", "Outbox"));
  EXPECT_EQ(KoCurrent(summary), kOutboxFolder);
  EXPECT_EQ(KoPrev(summary), kInboxFolder);
  EXPECT_EQ(KoPrev(summary), 0U);
  EXPECT_EQ(KoCount(summary), 2U);
  EXPECT_EQ(KoCreate(summary, "Third"), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(KoDestroy(summary), KO_ERR_NOT_PERMITTED);

  EXPECT_EQ(KoMatch(summary, KO_ATTR_CURRENT_ITEM, &kDraftsFolder, 0), 0U);
  EXPECT_EQ(summary.TryGet(KO_ATTR_MESSAGE_COUNT), KO_ERR_FAILED);
}

TEST_F(FolderListTest, ChildrenAreListedByNameWhichNoSiblingShares) {
  EXPECT_THAT(bob_.Open(KO_TYPE_TOP_FOLDERS).Names(), IsSupersetOf({"Inbox", "Drafts", "Folders"}));
  const std::string long_name(40, 'x');
  const ApiHandle folders = bob_.Open(KO_TYPE_FOLDERS);
  for (const std::string& name : {"Work"s, long_name + "2", long_name + "1", "archive"s}) {
    ASSERT_EQ(KoCreate(folders, name.c_str()), KO_OK);
    EXPECT_EQ(folders.Text(KO_ATTR_NAME), name);
  }
  EXPECT_EQ(KoCreate(folders, "WORK"), KO_ERR_DUPLICATE);
  EXPECT_EQ(folders.Text(KO_ATTR_NAME), "archive");
  EXPECT_THAT(folders.Names(), ElementsAre("archive", "Work", long_name + "1", long_name + "2"));
  EXPECT_EQ(folders.Number(KO_ATTR_FOLDER_ID), kUserFoldersRoot);
}

TEST_F(FolderListTest, RenameRefusesTakenAndReservedNames) {
  const uint32_t work = MakeFolder("Work");
  const ApiHandle stale = bob_.Open(KO_TYPE_FOLDERS);
  const ApiSession elsewhere = office_.LogIn(kBob);
  ASSERT_EQ(KoCreate(elsewhere.Open(KO_TYPE_FOLDERS), "Play"), KO_OK);

  EXPECT_EQ(stale.Set(KO_ATTR_NAME, "Play"), KO_ERR_DUPLICATE);
  EXPECT_EQ(stale.Set(KO_ATTR_NAME, "Work"), KO_ERR_DUPLICATE);
  EXPECT_EQ(stale.Set(KO_ATTR_NAME, "Inbox"), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(Folder(kDraftsFolder).Set(KO_ATTR_NAME, "Sketches"), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(bob_.Open(KO_TYPE_TOP_FOLDERS).Set(KO_ATTR_NAME, "First"), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(Folder(work).Set(KO_ATTR_NAME, "Job"), KO_OK);
  EXPECT_EQ(Outline(), "Job() Play()");
}

TEST_F(FolderListTest, KeepsTheApplicationsMarkAndTexts) {
  const ApiHandle folder = Folder(MakeFolder("Work"));
  EXPECT_EQ(folder.Number(KO_ATTR_FOLDER_MARK), 1U);
  EXPECT_EQ(folder.Set(KO_ATTR_FOLDER_MARK, 0), KO_OK);
  EXPECT_EQ(folder.Number(KO_ATTR_FOLDER_MARK), 0U);

  for (const uint32_t id :
       {KO_ATTR_UNICODE_NAME, KO_ATTR_UNICODE_ALTERNATE_NAME, KO_ATTR_UNICODE_COMMENTS}) {
    for (const std::u16string text : {u"", u"\u4ed5\u4e8b"}) {
      EXPECT_EQ(folder.Utf16(id), u"");
      EXPECT_EQ(folder.Set(id, text), KO_OK);
      EXPECT_EQ(folder.Utf16(id), text);
    }
  }
  EXPECT_EQ(folder.Set(KO_ATTR_UNICODE_NAME, u""), KO_OK);
  EXPECT_EQ(folder.Utf16(KO_ATTR_UNICODE_NAME), u"");
  EXPECT_EQ(folder.Set(KO_ATTR_MESSAGE_COUNT, 3), KO_ERR_FAILED);
}

TEST_F(FolderListTest, BookmarkFallsBackToTheNearestEarlierMessage) {
  const uint32_t work = MakeFolder("Work");
  const std::vector entries = {Store("1", work), Store("2", work), Store("3", work)};
  const ApiHandle folder = Folder(work);
  const auto destroy = [&](uint32_t entry) {
    const ApiHandle messages = Messages(work);
    messages.GoTo(entry);
    RequireOk(KoDestroy(messages));
  };
  EXPECT_EQ(folder.Number(KO_ATTR_BOOKMARK), 0U);
  EXPECT_EQ(folder.Set(KO_ATTR_BOOKMARK, entries[1]), KO_OK);
  EXPECT_EQ(folder.Set(KO_ATTR_BOOKMARK, work), KO_ERR_FAILED);
  EXPECT_EQ(folder.Number(KO_ATTR_BOOKMARK), entries[1]);
  EXPECT_EQ(bob_.Open(KO_TYPE_FOLDER_SUMMARY).Number(KO_ATTR_BOOKMARK), 0U);

  destroy(entries[1]);
  EXPECT_EQ(folder.Number(KO_ATTR_BOOKMARK), entries[0]);
  destroy(entries[0]);
  EXPECT_EQ(folder.TryGet(KO_ATTR_BOOKMARK), KO_ERR_FAILED);
}

TEST_F(FolderListTest, RecordThatIsNoFolderIsNeverChanged) {
  const uint32_t entry = Store("memo", MakeFolder("Work"));
  EXPECT_EQ(KoCurrent(Folder(entry)), 0U);

  const ApiHandle folders = bob_.Open(KO_TYPE_FOLDERS);
  folders.GoTo(entry);
  EXPECT_EQ(folders.Set(KO_ATTR_NAME, "Other"), KO_ERR_FAILED);
  EXPECT_EQ(folders.Set(KO_ATTR_FOLDER_MARK, 1), KO_ERR_FAILED);
  EXPECT_EQ(KoCreate(bob_.Open(KO_TYPE_FOLDERS, folders), "Inside"), KO_ERR_FAILED);
  EXPECT_EQ(KoAdd(Children(kDraftsFolder), folders, 0, nullptr), KO_ERR_FAILED);
  EXPECT_EQ(KoDestroy(folders), KO_ERR_FAILED);
  EXPECT_EQ(Outline(), "Work(memo)");
}

TEST_F(FolderListTest, FolderBecomesARecipientOnlyOnce) {
  const ApiHandle folder = Folder(MakeFolder("Work"));
  const ApiHandle message = Compose(bob_, {.subject = "copy", .to = {kAnn}});
  const ApiHandle recipients = bob_.Open(KO_TYPE_RECIPIENTS, message);
  EXPECT_EQ(KoAdd(folder, recipients, 0, nullptr), KO_OK);
  EXPECT_EQ(KoAdd(folder, recipients, 0, nullptr), KO_ERR_DUPLICATE);
  EXPECT_EQ(KoAdd(folder, message, 0, nullptr), KO_ERR_FAILED);
  ASSERT_EQ(KoSend(message), KO_OK);
  EXPECT_EQ(Outline(), "Work(copy)");
}

TEST_F(FolderListTest, SpareListIsReusedButNeverOutlivesALogout) {
  MakeFolder("Work");
  ApiHandle folders = bob_.Open(KO_TYPE_FOLDERS);
  const KoHandle first = folders;
  EXPECT_EQ(KoNext(folders), 0U);
  folders.Close();
  folders = bob_.Open(KO_TYPE_FOLDERS);
  EXPECT_EQ(folders.get(), first);
  EXPECT_EQ(KoGetLastError(folders), KO_OK);

  for (const std::string& user : {kBob, kAnn}) {
    bob_.Open(KO_TYPE_FOLDERS).Close();
    KoLogoutSession(bob_);
    ASSERT_EQ(KoLoginSession(bob_, user.c_str(), kUserPassword.c_str()), KO_OK);
    folders.Close();
    folders = bob_.Open(KO_TYPE_FOLDERS);
    EXPECT_EQ(folders.Names().size(), user == kBob ? 1U : 0U);
  }
}

}  // namespace
}  // namespace ko::test
