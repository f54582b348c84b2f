/*
 * Checks that message texts written through a BlobStream come back unchanged, and which calls on
 * it fail. Each test first creates a record with the full text length, then writes inside the
 * access that BeginMessage has begun. Tests that reuse the fixture's stream depend on the position
 * and the message that the call before left behind.
 */
#include "core/streams/blob_stream.h"

#include "postoffice/bodies/message_records.h"
#include "support/sample_bytes.h"
#include "support/session_fixture.h"

namespace ko::test {
namespace {

class BlobStreamTest : public SessionTest {
 protected:
  // Leaves the stream at the start of a new message, with an access begun.
  MessageNumber BeginMessage(size_t length) {
    // The cursor is the stream's own, so the number of the new record lands where the stream keeps
    // it. The length is fixed here, before any text is written.
    MessageTextCursor& cursor =
        stream_.TextCursor() = {.text_length = static_cast<uint32_t>(length)};
    EXPECT_OK(CreateMessageRecord(session_->GetPostOffice(), cursor));
    EXPECT_OK(stream_.Seek(cursor.number, 0, SeekOrigin::kStart));
    EXPECT_OK(stream_.BeginAccess());
    return cursor.number;
  }

  MessageNumber StoreMessage(ByteView text) {
    const MessageNumber number = BeginMessage(text.size());
    EXPECT_OK(stream_.Write(text));
    EXPECT_OK(stream_.EndAccess());
    return number;
  }

  std::unique_ptr<Session> session_ = Open();
  BlobStream stream_{*session_};
};

TEST_F(BlobStreamTest, ATextWrittenInPiecesReadsBackFromAnyPlaceInAnotherSession) {
  const Bytes text = NoiseBytes(2000);
  const MessageNumber number = BeginMessage(text.size());
  for (size_t at = 0; at < text.size(); at += 250) {
    ASSERT_OK(stream_.Write(ByteView(text).subspan(at, 250)));
  }
  ASSERT_OK(stream_.EndAccess());

  const auto reader = Open();
  BlobStream& stream = reader->TextStream();
  for (const uint32_t at : {1400U, 0U, 497U, 498U, 499U, 1001U}) {
    ASSERT_THAT(stream.Seek(number, at, SeekOrigin::kStart), IsOkAndHolds(at));
    Bytes piece(600);
    ASSERT_OK(stream.Read(piece));
    EXPECT_EQ(piece, ToBytes(ByteView(text).subspan(at, 600))) << at;
    // Message 0 means the current one. The read ended at at + 600, so 100 back gives at + 500.
    EXPECT_THAT(stream.Seek(0, -100, SeekOrigin::kCurrent), IsOkAndHolds(at + 500));
  }
}

TEST_F(BlobStreamTest, AnotherMessageStartsAtItsBeginning) {
  const MessageNumber first = StoreMessage(AsBytes("first"));
  const MessageNumber second = StoreMessage(AsBytes("second"));
  std::string piece(3, '\0');
  ASSERT_OK(stream_.Read(AsMutableBytes(piece), first));
  EXPECT_EQ(piece, "fir");
  ASSERT_OK(stream_.Read(AsMutableBytes(piece), second));
  EXPECT_EQ(piece, "sec");

  EXPECT_THAT(stream_.Size(), FailsWith(ApiError::kFailed));
  // Four back from position 3 would be -1. The failed seek leaves the position alone, so the next
  // read yields "ond".
  EXPECT_THAT(stream_.Seek(second, -4, SeekOrigin::kCurrent), FailsWith(ApiError::kFailed));
  ASSERT_OK(stream_.Read(AsMutableBytes(piece)));
  EXPECT_EQ(piece, "ond");
  EXPECT_THAT(stream_.Read(AsMutableBytes(piece), second + 1),
              testing::FieldsAre(0, ApiError::kFailed));
}

TEST_F(BlobStreamTest, AWriteStopsAtTheLengthOfTheText) {
  BeginMessage(700);
  EXPECT_THAT(stream_.Write(NoiseBytes(1000)), testing::FieldsAre(700, ApiError::kOk));
  EXPECT_THAT(stream_.Write(NoiseBytes(1)), testing::FieldsAre(0, ApiError::kFailed));
  ASSERT_OK(stream_.Seek(0, 100, SeekOrigin::kStart));
  // From 100 only 600 of the 700 bytes are left. Write cut 1000 to 700 with kOk, but this call
  // reports the cut as a failure.
  EXPECT_THAT(stream_.WriteTransformed(NoiseBytes(1000)),
              testing::FieldsAre(600, ApiError::kFailed));
}

TEST_F(BlobStreamTest, ATextThatDoesNotReachTheDiskFailsTheEndOfItsAccess) {
  BeginMessage(4);
  ASSERT_OK(stream_.Write(AsBytes("text")));
  // The write has already succeeded, so only EndAccess can report the failed sync.
  faults_.Inject({.operation = FileOperation::kSync, .file = "qvpoms"});
  EXPECT_EQ(stream_.EndAccess(), ApiError::kFailed);
}

}  // namespace
}  // namespace ko::test
