/*
 * Checks how a store file's key is written to its key page and read back, and what opening a file
 * does when that key is wrong. A change is looked up through a handle other than the one that made
 * it, so the answer has to come from the file. The mailbox tests open the index file first,
 * because its post office supplies the key with which a mailbox is created and attached.
 */
#include "store/pages/key_page.h"

#include "page_fixture.h"
#include "store/io/locked_open.h"
#include "store/pages/file_keys.h"
#include "store/pages/header_page.h"

namespace ko::test {
namespace {

class KeyPageTest : public PageLayerTest {
 protected:
  static constexpr FileSpec kMailbox{StoreFileId::Mailbox(42)};

  // Works on the file itself and attaches nothing, so it also serves a read-only session. The
  // header page comes last because it is written with the cipher that RekeyStoreFile returns.
  void CreateMailbox(const PostOfficeHandle& post_office) {
    ASSERT_OK_AND_ASSIGN(IoHandle io, IoCreateFile(store_.PathOf(kMailbox), kOpenSharedReadWrite));
    ASSERT_OK_AND_ASSIGN(const auto cipher, RekeyStoreFile(io, *post_office.GetPostOfficeKey()));
    EXPECT_EQ(cipher.mode(), CipherMode::kKeystreamAndRounds);
    ASSERT_OK(CreateHeaderPage(io, cipher));
  }
};

TEST_F(KeyPageTest, NewFileHoldsTheKeyOfItsSeedTwice) {
  const FileSpec spec{kDirectoryFile};
  ASSERT_OK_AND_ASSIGN(IoHandle io, CreateKeyedFile(store_.PathOf(spec), "seed"));
  ASSERT_OK_AND_ASSIGN(const CipherState cipher, ReadFileKey(io));
  ASSERT_OK(CreateHeaderPage(io, cipher));

  ASSERT_OK_AND_ASSIGN(const KeyPage page, ReadKeyPage(Attach(store_.NewHandle(), spec)));
  KeyBlock expected = KeyBlock::Of(CipherMode::kKeystream, 64, KeyFromText("seed"));
  // The seed does not determine the salt bytes, so they are taken from the page just read. As the
  // second copy is compared with the same block, it must carry the same salt as the first.
  for (const size_t at : KeyBlock::kSaltBytes) expected.bytes[at] = page.key_block().bytes[at];
  EXPECT_EQ(page.key_block(), expected);
  EXPECT_EQ(page.administrative_key(), expected);
  EXPECT_EQ(ToBytes(ByteView(page.image()).subspan(2, 26)), FromHex("000000000000"
                                                                    "0000040001f000000000"
                                                                    "000000001f0000000000"));

  FlipByte(store_.PathOf(spec), kKeyPageOffset + 300);
  EXPECT_THAT(ReadFileKey(io), FailsWith(Status::kDamaged));
}

TEST_F(KeyPageTest, ChangedPreambleReachesOtherHandlesAndLeavesTheKey) {
  const KeyPagePreamble preamble{KeyPagePreamble::kLockedOut, 3, {{850, "DE"}}};
  ASSERT_OK(SetKeyPagePreamble(OpenIndexFile(), preamble));

  ASSERT_OK_AND_ASSIGN(const KeyPagePreamble read, GetKeyPagePreamble(OpenIndexFile()));
  EXPECT_EQ(read.flags, KeyPagePreamble::kLockedOut);
  EXPECT_EQ(read.failed_logins, 3u);
  ASSERT_TRUE(read.locale);
  EXPECT_EQ(read.locale->code_page, 850u);
  EXPECT_EQ(read.locale->language, "DE");
}

TEST_F(KeyPageTest, MailboxNeedsThePostOfficeKeyAndItsOwnKeyOrTheCopy) {
  PostOfficeHandle& post_office = OpenIndexFile().post_office();
  CreateMailbox(post_office);
  EXPECT_THAT(AttachStoreFile(store_.NewHandle(), kMailbox), FailsWith(Status::kBadArgument));

  StoreFile& mailbox = Attach(post_office, kMailbox);
  ASSERT_OK_AND_ASSIGN(KeyPage page, ReadKeyPage(mailbox));
  // Only the first key block is changed; the administrative key keeps the mailbox's real key. That
  // is the copy that lets OpenMailboxStoreFile succeed below, while a plain AttachStoreFile fails.
  KeyBlock protected_key = page.key_block();
  XorBytes(AsBytes("password"), protected_key.key());
  page.set_key_block(protected_key);
  ASSERT_OK(WriteKeyPage(mailbox, page));

  EXPECT_OK(OpenMailboxStoreFile(OpenIndexFile().post_office(), kMailbox));

  // A key on trial may turn out wrong, so the failure comes back as a status alone, with no
  // trouble line and no poisoned post office. This has to be checked before the last attach, which
  // does not ask for a trial.
  mailbox.SetCipher(MakeCipherState(protected_key));
  EXPECT_EQ(LoadHeader(mailbox, KeyTrust::kOnTrial), Status::kDamaged);
  EXPECT_THAT(store_.TroubleLines(), testing::IsEmpty());
  EXPECT_FALSE(post_office.poisoned());

  EXPECT_THAT(AttachStoreFile(OpenIndexFile().post_office(), kMailbox),
              FailsWith(Status::kDamaged));
}

TEST_F(KeyPageTest, LockedOpenWritesInAReadOnlySessionAndClosesAfterAFailedCommit) {
  PostOfficeHandle& post_office = OpenIndexFile({.flags = {.read_only = true}}).post_office();
  CreateMailbox(post_office);

  // The failing round comes second because its fault is a lasting one. Both rounds must leave the
  // mailbox closed and the session read-only again, so the second can open the same file afresh.
  for (const Status expected : {Status::kOk, Status::kFileFailure}) {
    ASSERT_OK_AND_ASSIGN(StoreFile* const file, OpenStoreFileLocked(post_office, kMailbox));
    EXPECT_FALSE(LockIsFree(store_.PathOf(kMailbox)));
    AppendBytes(*file, NoiseBytes(8));
    // Set only after the open and the append have worked, so that the commit inside
    // UnlockAndCloseStoreFile is what meets it.
    if (expected != Status::kOk) faults_.Inject({FileOperation::kWrite, "u00", 1, kLasting});

    EXPECT_EQ(UnlockAndCloseStoreFile(*file), expected);
    EXPECT_EQ(post_office.open_files().Find(kMailbox.id), nullptr);
    EXPECT_TRUE(post_office.mode().read_only);
  }
}

}  // namespace
}  // namespace ko::test
