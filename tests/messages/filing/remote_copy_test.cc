#include <string>

#include "support/filing_fixture.h"
#include "support/sample_bytes.h"

namespace ko::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class RemoteCopyTest : public FilingFixture {
 protected:
  void TearDown() override {
    FilingFixture::TearDown();
    EXPECT_THAT(CheckWholePostOffice(laptop_.path()), IsEmpty());
  }

  ApiPostOffice laptop_{
      "Laptop", {{KO_OPT_USER_NAME, kBob.c_str()}, {KO_OPT_USER_PASSWORD, kUserPassword.c_str()}}};
  ApiSession away_ = laptop_.LogIn(kBob);
};

TEST_F(RemoteCopyTest, CopyArrivesWholeAndIsRecognisedTheSecondTime) {
  const std::vector<MailItem> items = {
      {"Text", "Short"}, {"big.bin", std::string(AsText(NoiseBytes(150'001))), KO_FORMAT_FILE}};
  const ApiHandle message = Compose(ann_, {"Whole", {kBob}, {kCat}, {}, items});
  ASSERT_EQ(message.Set(KO_ATTR_PRIORITY, 2U), KO_OK);
  ASSERT_EQ(message.Set(KO_ATTR_HEADER_NUMBER_1, 77U), KO_OK);
  SendWithoutCopy(message);
  const ReceivedMail other = Deliver("Other");

  const ApiHandle inbox = OpenInbox(bob_);
  ASSERT_EQ(KoRemoteCopy(inbox, away_, KO_COPY_NO_DUPLICATE), KO_OK);
  const ApiHandle copy = OpenInbox(away_);
  for (const uint32_t id : {KO_ATTR_DATE, KO_ATTR_TIME, KO_ATTR_PRIORITY, KO_ATTR_HEADER_NUMBER_1,
                            KO_ATTR_TEXT_LENGTH, KO_ATTR_MESSAGE_KEY}) {
    EXPECT_EQ(copy.Number(id), inbox.Number(id)) << id;
  }
  EXPECT_EQ(copy.Number(KO_ATTR_MESSAGE_FLAGS), KO_MESSAGE_READ | KO_MESSAGE_PRIORITY_ABOVE_1);
  EXPECT_THAT(RecipientNames(copy, KO_RECIPIENTS_ALL), ElementsAre("Bob Jones", "Cat Young"));

  EXPECT_EQ(KoRemoteCopy(inbox, away_, KO_COPY_NO_DUPLICATE | KO_COPY_MOVE), KO_ERR_ALREADY_COPIED);
  ASSERT_NE(KoNext(inbox), 0U);
  ASSERT_EQ(KoRemoteCopy(inbox, away_, KO_COPY_NO_DUPLICATE | KO_COPY_MOVE), KO_OK);
  const ReceivedMail whole = {"Ann Smith", "Whole", items};
  EXPECT_THAT(ReadInbox(away_), ElementsAre(whole, other));
  EXPECT_THAT(ReadInbox(bob_), ElementsAre(whole));
}

TEST_F(RemoteCopyTest, FolderOfTheSameNameIsCreatedOnce) {
  const ReceivedMail mail = Deliver("Filed");
  const ApiHandle kept = OpenOwnFolder(bob_, "Kept");
  ASSERT_EQ(MoveMessage(kept, OpenInbox(bob_)), KO_OK);
  ASSERT_EQ(KoRemoteCopy(kept, away_, KO_COPY_NO_DUPLICATE), KO_OK);
  ASSERT_EQ(KoRemoteCopy(kept, away_, 0), KO_OK);
  EXPECT_EQ(KoRemoteCopy(kept, away_, KO_COPY_NO_DUPLICATE), KO_ERR_ALREADY_COPIED);
  EXPECT_THAT(away_.Open(KO_TYPE_FOLDERS).Names(), ElementsAre("Kept"));
  EXPECT_THAT(ReadAllMail(away_, OpenOwnFolder(away_, "Kept")), ElementsAre(mail, mail));
}

TEST_F(RemoteCopyTest, CopyHoldsNoBlindNameThatItsReaderCouldNotSee) {
  SendWithoutCopy(Compose(ann_, {.subject = "Secret", .to = {kBob}, .blind = {kCat}}));
  // In the other post office the sender's namesake would be shown them all.
  const ApiPostOffice elsewhere("Elsewhere");
  const ApiSession namesake = elsewhere.NewUser(kAnn);
  ASSERT_EQ(KoRemoteCopy(OpenInbox(bob_), namesake, 0), KO_OK);
  EXPECT_THAT(RecipientNames(OpenInbox(namesake), KO_RECIPIENTS_ALL), ElementsAre("Bob Jones"));
}

TEST_F(RemoteCopyTest, CopySendsTheReceiptAndAMoveHandsTheRequestOn) {
  Deliver("Moved", 1);
  ASSERT_EQ(KoRemoteCopy(OpenInbox(bob_), away_, KO_COPY_MOVE), KO_OK);
  EXPECT_EQ(CountReceipts(), 0U);
  const ApiHandle moved = OpenInbox(away_);
  EXPECT_EQ(moved.Number(KO_ATTR_MESSAGE_FLAGS), KO_MESSAGE_RECEIPT_PENDING);
  ASSERT_EQ(moved.Set(KO_ATTR_MESSAGE_FLAGS, 1U), KO_OK);
  EXPECT_THAT(RecipientNames(OpenSystemFolder(away_, kOutboxFolder), KO_RECIPIENTS_ALL),
              ElementsAre("Ann Smith"));

  Deliver("Copied", 1);
  ASSERT_EQ(KoRemoteCopy(OpenInbox(bob_), away_, 0), KO_OK);
  EXPECT_EQ(CountReceipts(), 1U);
  EXPECT_EQ(OpenInbox(bob_).Number(KO_ATTR_MESSAGE_FLAGS), 0U);
}

TEST_F(RemoteCopyTest, PostGoesOntoTheBoardOfTheSameNameInAMobilePostOffice) {
  ASSERT_EQ(KoCreate(office_.Administrator().Open(KO_TYPE_BOARDS), "News"), KO_OK);
  const Mail post = {.subject = "Post", .items = {{"Text", "For all"}}};
  PostOnBoard(office_.LogIn(kAnn), "#News", post);
  const ApiSession bob = office_.LogIn(kBob);
  const ApiHandle posts = OpenBoardPosts(bob, "#News");

  EXPECT_EQ(KoRemoteCopy(posts, cat_, 0), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(KoRemoteCopy(posts, away_, KO_COPY_MOVE), KO_ERR_NOT_PERMITTED);
  ASSERT_EQ(KoRemoteCopy(posts, away_, KO_COPY_NO_DUPLICATE), KO_OK);
  EXPECT_EQ(KoRemoteCopy(posts, away_, KO_COPY_NO_DUPLICATE), KO_ERR_ALREADY_COPIED);
  EXPECT_THAT(ReadAllMail(away_, OpenBoardPosts(away_, "#News")),
              ElementsAre(ReceivedMail{"Ann Smith", "Post", post.items}));
  EXPECT_THAT(ReadInbox(away_), IsEmpty());
}

TEST_F(RemoteCopyTest, FailedRemoteMoveKeepsTheSource) {
  const ReceivedMail mail = Deliver("Stays");
  const ApiHandle inbox = OpenInbox(bob_);
  EXPECT_EQ(KoRemoteCopy(inbox, bob_, KO_COPY_MOVE), KO_ERR_FAILED);
  EXPECT_EQ(KoRemoteCopy(inbox, nullptr, KO_COPY_MOVE), KO_ERR_FAILED);
  EXPECT_EQ(KoRemoteCopy(inbox, laptop_.Guest(), KO_COPY_MOVE), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(KoRemoteCopy(inbox, ApiSession(laptop_.path()), KO_COPY_MOVE), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(KoRemoteCopy(bob_.Open(KO_TYPE_MESSAGES), away_, 0), KO_ERR_NOT_PERMITTED);

  // The source's text is cut short once its header has been read, and the copy is begun.
  const std::string text_file = office_.Read("qvpoms.00");
  faults_.BeforeEachCall([&](const FileCall& call) {
    if (call.operation == FileOperation::kWrite) CutFile(office_.PathOf("qvpoms.00"), 0);
  });
  EXPECT_EQ(KoRemoteCopy(inbox, away_, KO_COPY_MOVE), KO_ERR_FAILED);
  faults_.BeforeEachCall(nullptr);
  office_.Write("qvpoms.00", text_file);
  EXPECT_THAT(ReadInbox(office_.LogIn(kBob)), ElementsAre(mail));
  EXPECT_EQ(CountStoredMessages(laptop_), 0U);
}

}  // namespace
}  // namespace ko::test
