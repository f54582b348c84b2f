/*
 * Checks when a message that asks for a receipt sends one back to Ann and that it does so once.
 * Deliver puts the message into Bob's inbox, a test reads, moves, copies or deletes it, and
 * CountReceipts tells what has come of it.
 */
#include <string>

#include "core/values/packed_date.h"
#include "support/filing_fixture.h"

namespace ko::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

using ReceiptTest = FilingFixture;

TEST_F(ReceiptTest, FirstReadingSendsOneAndNothingLaterAnother) {
  Deliver("Plans", 1);
  const ApiSession bob_again = office_.LogIn(kBob);
  // Opened before the first reading, this list belongs to a session that has not seen the receipt
  // go out. Marking the message through it must not send a second.
  const ApiHandle stale = OpenInbox(bob_again);
  const ApiHandle inbox = OpenInbox(bob_);
  const PackedDateTime sent = {PackedDate(inbox.Number(KO_ATTR_DATE)),
                               PackedTime(inbox.Number(KO_ATTR_TIME))};
  EXPECT_EQ(CountReceipts(), 0U);

  for (const uint32_t read : {1U, 0U, 1U}) ASSERT_EQ(inbox.Set(KO_ATTR_MESSAGE_FLAGS, read), KO_OK);
  ASSERT_EQ(stale.Set(KO_ATTR_MESSAGE_FLAGS, 1U), KO_OK);
  ASSERT_EQ(KoDestroy(inbox), KO_OK);

  EXPECT_THAT(ReadInbox(ann_), ElementsAre(ReceivedMail{"Bob Jones",
                                                        "Receipt of " + sent.Format() + " message",
                                                        {{"", "Re:Plans\r\n"}}}));
  EXPECT_EQ(OpenInbox(ann_).Number(KO_ATTR_HEADER_FLAG_1), 1U);
  EXPECT_EQ(OpenInbox(ann_).Number(KO_ATTR_RECEIPT_REQUESTED), 0U);
  EXPECT_THAT(OpenSystemFolder(bob_, kMessageLogFolder).Ids(), IsEmpty());
}

TEST_F(ReceiptTest, CopyingAndDeletingSendOneOnlyWhileTheSessionDoesSoOfItsOwnAccord) {
  const ApiHandle kept = OpenOwnFolder(bob_, "Kept");
  Deliver("Moved", 1);
  // Moving an unread message sends nothing, and the request moves along with it. Deleting it
  // unread then does.
  ASSERT_EQ(MoveMessage(kept, OpenInbox(bob_)), KO_OK);
  EXPECT_EQ(CountReceipts(), 0U);
  ASSERT_EQ(KoDestroy(kept), KO_OK);
  EXPECT_THAT(ReadItems(ann_, OpenInbox(ann_)), ElementsAre(MailItem{"", "Re:Moved\r\n"}));

  Deliver("Copied", 1);
  // Unlike a move, a copy sends the receipt at once, so deleting both copies afterwards adds none.
  ASSERT_EQ(CopyMessage(kept, OpenInbox(bob_)), KO_OK);
  EXPECT_EQ(CountReceipts(), 2U);
  ASSERT_EQ(KoDestroy(kept), KO_OK);
  ASSERT_EQ(KoDestroy(OpenInbox(bob_)), KO_OK);
  EXPECT_EQ(CountReceipts(), 2U);

  KoSetAutoReceipt(bob_, 0);
  Deliver("Quiet", 1);
  ASSERT_EQ(CopyMessage(kept, OpenInbox(bob_)), KO_OK);
  ASSERT_EQ(KoDestroy(OpenInbox(bob_)), KO_OK);
  // With automatic receipts off, the copy still has its request pending instead of losing it.
  EXPECT_EQ(kept.Number(KO_ATTR_MESSAGE_FLAGS), KO_MESSAGE_RECEIPT_PENDING);
  EXPECT_EQ(CountReceipts(), 2U);
}

TEST_F(ReceiptTest, FailedMarkChangesNothingAndSendsNone) {
  Deliver("Plans", 1);
  const ApiHandle inbox = OpenInbox(bob_);
  faults_.Inject({.operation = FileOperation::kWrite, .file = "u0", .times = kLasting});
  EXPECT_NE(inbox.Set(KO_ATTR_MESSAGE_FLAGS, 1U), KO_OK);
  // The fault is lifted before a new login reads what is really stored.
  faults_.Reset();
  EXPECT_EQ(OpenInbox(office_.LogIn(kBob)).Number(KO_ATTR_MESSAGE_FLAGS),
            KO_MESSAGE_RECEIPT_PENDING);
  EXPECT_EQ(CountReceipts(), 0U);
}

TEST_F(ReceiptTest, OneThatCannotBeSentDoesNotKeepTheMessage) {
  Deliver("Plans", 1);
  // Ann's session is closed and her entry deleted, so the receipt has nobody to go to. Deleting
  // the message must succeed all the same.
  ann_.Close();
  ASSERT_EQ(KoDestroy(office_.Administrator().OpenAt(KO_TYPE_DIRECTORY, kAnn)), KO_OK);
  EXPECT_EQ(KoDestroy(OpenInbox(office_.LogIn(kBob))), KO_OK);
  EXPECT_EQ(CountStoredMessages(office_), 0U);
}

}  // namespace
}  // namespace ko::test
