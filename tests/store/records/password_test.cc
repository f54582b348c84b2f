#include <string>

#include "store/pages/built_in_key.h"
#include "store/pages/key_page.h"
#include "store/pages/page_transfer.h"
#include "store/records/mailbox_password.h"
#include "store/records/md5.h"
#include "store/records/record_calls.h"
#include "support/record_fixture.h"
#include "support/sample_bytes.h"

namespace ko::test {
namespace {

using namespace std::string_view_literals;

class MailboxPasswordTest : public RecordTest {
 protected:
  // How the list opened the mailbox, or why it did not.
  Status Try(StoreFileId mailbox, std::string_view passwords, TextForm form = TextForm::kTyped) {
    const auto opened = OpenMailboxWithPassword(post_office_, {mailbox}, passwords, form);
    EXPECT_EQ(post_office_.open_files().Find(mailbox) != nullptr, opened.ok());
    if (!opened.ok()) return opened.status();
    EXPECT_THAT(GetRecordType(post_office_, {mailbox, kRecordIdIndex}),
                IsOkAndHolds(RecordType::kKeyDefinition));
    return opened->match;
  }
};

TEST_F(MailboxPasswordTest, MailboxOpensWithItsPasswordAndNoOther) {
  const StoreFileId mailbox = CreateMailbox(post_office_, 1, "Secret");
  const std::pair<std::string_view, Status> cases[] = {
      {"Secret", Status::kOk},
      {"sECRET\0other\0"sv, Status::kOk},
      {"other\0\0secret"sv, Status::kOpenedWithLaterPassword},
      {"secre", Status::kPasswordRejected},
      {"secrets\0other"sv, Status::kPasswordRejected},
      {"", Status::kPasswordRejected},
      {"\0secret"sv, Status::kPasswordRejected},
  };
  for (const auto& [passwords, expected] : cases) {
    EXPECT_EQ(Try(mailbox, passwords), expected) << passwords;
  }
  EXPECT_EQ(Try(mailbox, std::string(64, 'x')), Status::kPasswordTooLong);
  EXPECT_EQ(Try(CreateMailbox(post_office_, 2), "anything"), Status::kOpenedWithoutPassword);
  EXPECT_THAT(store_.TroubleLines(), testing::IsEmpty());
}

TEST_F(MailboxPasswordTest, StoredPasswordIsNotConvertedAgain) {
  post_office_.text_settings().session_code_page = kCodePageAnsiLatin1;
  const StoreFileId mailbox = CreateMailbox(post_office_, 1, "caf\xE9");
  ASSERT_OK_AND_ASSIGN(PasswordBlock block, ScramblePassword(post_office_, "caf\xE9"));
  ScrambleWithBuiltInKey(block);
  ASSERT_EQ(UpToNul(AsText(block)), "CAF\x90");

  EXPECT_EQ(Try(mailbox, AsText(block), TextForm::kStored), Status::kOk);
  EXPECT_EQ(Try(mailbox, "CAF\x90", TextForm::kTyped), Status::kPasswordRejected);
}

TEST_F(MailboxPasswordTest, OpenOrLockedOutMailboxIsRefused) {
  const StoreFileId mailbox = CreateMailbox(post_office_, 1, "secret");
  ASSERT_OK_AND_ASSIGN(auto opened, OpenMailboxWithPassword(post_office_, {mailbox}, "secret"));
  EXPECT_THAT(OpenMailboxWithPassword(post_office_, {mailbox}, "secret"),
              FailsWith(Status::kFileAlreadyOpen));

  ASSERT_OK(SetKeyPagePreamble(
      *post_office_.open_files().Find(mailbox),
      {.flags = KeyPagePreamble::kPasswordProtected | KeyPagePreamble::kLockedOut}));
  ASSERT_OK(opened.file.Close());
  EXPECT_EQ(Try(mailbox, "secret"), Status::kKeyPageLocked);
}

TEST_F(MailboxPasswordTest, WrongPasswordThatPassesTheCheckValueIsStillWrong) {
  const StoreFileId mailbox = CreateMailbox(post_office_, 1, "secret");
  {
    const AttachedFile file(*RequireStep(OpenMailboxStoreFile(post_office_, {mailbox})));
    const KeyBlock wrong_key = TogglePasswordProtection(ReadKeyPage(*file)->key_block(),
                                                        *ScrambleName(post_office_, "lucky"));
    PageImage noise;
    noise.fill(0x5A);
    ASSERT_OK(WritePage(*file, MakeCipherState(wrong_key), kFirstPageOffset, noise));
  }
  EXPECT_EQ(Try(mailbox, "lucky"), Status::kPasswordRejected);
}

TEST_F(MailboxPasswordTest, BlocksOfOnePasswordAgreeOnlyUpToItsTerminator) {
  ASSERT_OK_AND_ASSIGN(const PasswordBlock first, ScramblePassword(post_office_, "secret"));
  ASSERT_OK_AND_ASSIGN(const PasswordBlock second, ScramblePassword(post_office_, "SECRET"));
  EXPECT_EQ(AsText(first).substr(0, 7), AsText(second).substr(0, 7));
  EXPECT_NE(first, second);
  EXPECT_THAT(ScrambleName(post_office_, "secret"),
              IsOkAndHolds(ToBytes(ByteView(first).first(6))));
  EXPECT_OK(ScramblePassword(post_office_, std::string(63, 'x')));
}

TEST(PasswordProtectionTest, GivesTheKnownKey) {
  KeyBlock key = {{1, 0x40}};
  for (uint8_t i = 0; i < KeyBlock::kKeySize; ++i) key.key()[i] = i + 1;
  KeyBlock expected = key;
  CopyBytes(FromHex("4fd4fdb72e0e"), expected.key());
  EXPECT_EQ(TogglePasswordProtection(key, FromHex("4ed6feb32b08")), expected);
}

TEST(Md5Test, GivesThePublishedDigests) {
  EXPECT_EQ(Md5HexDigest(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5HexDigest("abc"), "900150983cd24fb0d6963f7d28e17f72");
  // The length no longer fits into the message's last block.
  EXPECT_EQ(Md5HexDigest("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
            "d174ab98d277d9f5a5611c2c9f419d9f");
  std::string digits;
  for (int i = 0; i < 8; ++i) digits += "1234567890";
  EXPECT_EQ(Md5HexDigest(digits), "57edf4a22be3c955ac49da2e2107b67a");
}

}  // namespace
}  // namespace ko::test
