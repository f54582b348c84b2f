/*
 * Checks which lists open under which parent, and what they answer and contain once open. A helper
 * tries a range of types under one parent and records those that open, and several tests compare
 * such records with fixed tables. The remaining tests follow single cases through: summaries,
 * folders, views in place of lists, a message begun from another, and opening by id. A child is
 * opened under the item on which its parent stands, so the position of the parent counts.
 */
#include <map>
#include <string>

#include "support/api_fixture.h"

namespace ko::test {
namespace {

using OpenCallsTest = MailTest;
using testing::ElementsAre;

// What KoType answers for each type that opens under that parent.
std::map<uint32_t, uint32_t> TypesThatOpen(const ApiSession& session, KoHandle parent) {
  std::map<uint32_t, uint32_t> types;
  for (uint32_t type = 120; type < 170; ++type) {
    if (type == KO_TYPE_ARCHIVE) continue;  // its parent is no handle
    // TryOpen is used because a refusal is an expected outcome here. The answer of KoType is kept
    // apart from the type asked for, since the two can differ: 155 opens a list that calls itself
    // 128.
    if (const ApiHandle list = session.TryOpen(type, parent); list.get() != nullptr) {
      types[type] = KoType(list);
    }
  }
  return types;
}

TEST_F(OpenCallsTest, OnlyTheDirectoryAndThePropertiesOpenWithoutALogin) {
  const ApiSession nobody(office_.path());
  const std::map<uint32_t, uint32_t> expected{{128, 128}, {143, 143}, {155, 128}};
  EXPECT_EQ(TypesThatOpen(nobody, nullptr), expected);
  // Asked for on its own, because the helper leaves this type out: the second argument is a path
  // here and not a parent.
  EXPECT_EQ(KoOpen(nobody, temp_.PathOf("archive").c_str(), KO_TYPE_ARCHIVE), nullptr);
  EXPECT_EQ(KoOpenFromID(nobody, kInboxFolder, KO_OBJECT_FOLDERS, 0), nullptr);
}

TEST_F(OpenCallsTest, EachTypeOpensItsClassEvenWhenItIsEmpty) {
  std::map<uint32_t, uint32_t> expected{
      {128, 128}, {130, 130}, {131, 131}, {132, 132}, {133, 133}, {135, 135}, {136, 136},
      {137, 137}, {140, 133}, {143, 143}, {147, 131}, {148, 131}, {150, 150}, {151, 151},
      {152, 152}, {153, 132}, {154, 132}, {155, 128}, {156, 152}, {161, 161}, {162, 162}};
  EXPECT_EQ(TypesThatOpen(ann_, nullptr), expected);

  ASSERT_EQ(SendMail(bob_, {.subject = "Hello", .to = {kAnn}}), KO_OK);
  // The 0 for 160 is an answer and not a refusal: the list opens, but KoType has no type for it. A
  // type that doesn't open is missing from the map.
  const std::map<uint32_t, uint32_t> under_a_message{{129, 129}, {133, 133}, {134, 134}, {139, 133},
                                                     {140, 133}, {141, 141}, {142, 129}, {145, 129},
                                                     {149, 133}, {159, 133}, {160, 0}};
  const auto opened = TypesThatOpen(ann_, OpenInbox(ann_));
  EXPECT_THAT(opened, testing::IsSupersetOf(under_a_message));
  // These three do open without a parent, as the first table shows, but not under a message.
  for (const uint32_t refused : {131U, 147U, 148U}) EXPECT_FALSE(opened.contains(refused));
}

TEST_F(OpenCallsTest, AnyTypeUnderAnyListIsSafe) {
  ASSERT_EQ(SendMail(bob_, {.subject = "Hello", .to = {kAnn}, .items = {{"a", "b"}}}), KO_OK);
  const ApiHandle inbox = OpenInbox(ann_);
  // Goes two levels down. What opens under nothing or under the inbox becomes a parent in its
  // turn, and the whole range of types is tried below it.
  for (KoHandle grandparent : {KoHandle{}, inbox.get()}) {
    for (const auto& [type, unused] : TypesThatOpen(ann_, grandparent)) {
      const ApiHandle parent = ann_.Open(type, grandparent);
      const auto opened = TypesThatOpen(ann_, parent);
      // A list of messages counts as a message if a sender can be read from it.
      const bool is_message =
          KoType(parent) == KO_TYPE_MESSAGES && parent.TryGet(KO_ATTR_SENDER) == KO_OK;
      // Recipients are recognized by what KoType answers, so the types that open as recipients
      // under another number are covered too. Items and locations are recognized by the type asked
      // for.
      const bool is_part = KoType(parent) == KO_TYPE_RECIPIENTS || type == KO_TYPE_ITEMS ||
                           type == KO_TYPE_LOCATIONS;
      EXPECT_EQ(opened.contains(KO_TYPE_RECIPIENTS), is_message) << type;
      EXPECT_EQ(opened.contains(KO_TYPE_ITEMS), is_message || is_part) << type;
    }
  }
}

TEST_F(OpenCallsTest, TypeOfASummaryTellsWhereItStandsAndLeavesItThere) {
  const ApiHandle summary = ann_.Open(KO_TYPE_FOLDER_SUMMARY);
  EXPECT_EQ(KoType(summary), KO_TYPE_FOLDER_SUMMARY);
  const uint32_t other = KoLast(summary);
  // The answer depends on the current item, so the same handle gives another type after KoLast.
  // Asking must not move it, which the next line checks.
  EXPECT_EQ(KoType(summary), KO_TYPE_FOLDER_SUMMARY_OTHER);
  EXPECT_EQ(KoCurrent(summary), other);
}

TEST_F(OpenCallsTest, RootFolderShowsTheMailboxWithoutItsTrash) {
  const auto folder = [&](RecordId id) {
    return ApiHandle(KoOpenFromID(ann_, id, KO_OBJECT_FOLDERS, 0));
  };
  ASSERT_EQ(SendMail(bob_, {.subject = "Received", .to = {kAnn}}), KO_OK);
  ASSERT_EQ(KoSaveDraft(Compose(ann_, {.subject = "Draft"}), nullptr), KO_OK);
  // In the trash, so the root folder must leave it out.
  ASSERT_EQ(KoSaveDraft(Compose(ann_, {.subject = "Thrown away"}), folder(kTrashFolder)), KO_OK);
  // Stored as a view, so it must be missing from the ordinary messages and turn up among the view
  // messages of its own folder.
  ASSERT_EQ(KoStoreMessageInFolder(Compose(ann_, {.subject = "View"}), folder(kInboxFolder),
                                   KO_STORE_AS_VIEW),
            KO_OK);

  const auto subjects = [&](RecordId id, uint32_t type) {
    // The folder handle is a temporary that lives to the end of the whole expression, so the
    // parent is still open while the subjects are read.
    return ann_.OpenUnder(folder(id), type).Texts(KO_ATTR_SUBJECT);
  };
  EXPECT_THAT(subjects(kRootFolder, KO_TYPE_MESSAGES),
              testing::UnorderedElementsAre("Received", "Draft"));
  EXPECT_THAT(subjects(kInboxFolder, KO_TYPE_VIEW_MESSAGES), ElementsAre("View"));
  EXPECT_THAT(subjects(kDraftsFolder, KO_TYPE_VIEW_MESSAGES), testing::IsEmpty());
}

TEST_F(OpenCallsTest, ViewStandsForItsListAsParentFolderAndMessage) {
  const ApiHandle folders(KoOpenExtended(ann_, nullptr, KO_TYPE_FOLDERS, nullptr));
  ASSERT_EQ(KoCreate(folders, "Plans"), KO_OK);
  const ApiHandle message(KoOpenExtended(ann_, nullptr, KO_TYPE_MESSAGES, nullptr));
  ASSERT_EQ(message.Set(KO_ATTR_SUBJECT, "Through views"), KO_OK);
  ASSERT_EQ(Address(ann_, message, kBob), KO_OK);
  // The view of the folders stands on "Plans", which was just created, and so the draft goes
  // there. It is still there after the sending.
  EXPECT_EQ(KoSaveDraft(message, folders), KO_OK);
  EXPECT_EQ(KoSend(message), KO_OK);
  EXPECT_THAT(ann_.Open(KO_TYPE_MESSAGES, folders).Texts(KO_ATTR_SUBJECT),
              ElementsAre("Through views"));
  EXPECT_THAT(InboxSubjects(bob_), ElementsAre("Through views"));
  EXPECT_NE(ApiHandle(KoOpenThreadedMsgs(folders)).get(), nullptr);

  const ApiHandle recipients(KoOpenRecips(message, KO_RECIPIENTS_TO));
  const std::string name = recipients.Names().at(0);
  EXPECT_NE(KoMatchRecip(recipients, name.c_str(), nullptr, 0), 0U);
  const ApiHandle viewed(KoOpenExtended(ann_, message, KO_TYPE_RECIPIENTS, nullptr));
  // The same name under the same message is found in the list from KoOpenRecips, but not through a
  // view.
  EXPECT_EQ(KoMatchRecip(viewed, name.c_str(), nullptr, 0), 0U);
}

TEST_F(OpenCallsTest, MessageOpenedUnderAnotherStartsWithItsItems) {
  const MailItem note = {"Note", "Use me again"};
  ASSERT_EQ(SendMail(ann_, {.subject = "First", .to = {kBob}, .items = {note}}), KO_OK);
  const ApiHandle inbox = OpenInbox(bob_);
  // The inbox stands on "First", and the new message takes over the items of that one. Subject and
  // recipient have to be set anew, as the next lines do.
  const ApiHandle again = bob_.Open(KO_TYPE_MESSAGES, inbox);
  ASSERT_EQ(Address(bob_, again, kCat), KO_OK);
  ASSERT_EQ(again.Set(KO_ATTR_SUBJECT, "Second"), KO_OK);
  ASSERT_EQ(KoSend(again), KO_OK);
  EXPECT_THAT(ReadInbox(cat_), ElementsAre(ReceivedMail{"Bob Jones", "Second", {note}}));
}

TEST_F(OpenCallsTest, MessageOpensByItsId) {
  ASSERT_EQ(SendMail(bob_, {.subject = "First", .to = {kAnn}}), KO_OK);
  ASSERT_EQ(SendMail(bob_, {.subject = "Second", .to = {kAnn}}), KO_OK);
  const uint32_t id = KoLast(OpenInbox(ann_));
  const ApiHandle message(KoOpenFromID(ann_, id, KO_OBJECT_MESSAGE, 0));
  EXPECT_EQ(message.Text(KO_ATTR_SUBJECT), "Second");
  EXPECT_EQ(KoOpenFromID(ann_, 0, KO_OBJECT_MESSAGE, 0), nullptr);
  // The id alone isn't enough: it is good for the message opened above, but not when asked for as
  // another kind of object.
  EXPECT_EQ(KoOpenFromID(ann_, id, KO_OBJECT_DIRECTORY, 0), nullptr);
  EXPECT_EQ(KoOpenFromID(ann_, id, KO_OBJECT_BOARD_MESSAGE, ann_.Number(KO_ATTR_USER_ID)), nullptr);
}

}  // namespace
}  // namespace ko::test
