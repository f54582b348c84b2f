/*
 * Drives an archive file from the first append to deliberate damage, mostly through Bob's session.
 * Messages go from his inbox into one file on a temporary shelf, and are then listed, compared
 * with the mail they came from, or filed in Cat's or Bob's drafts. Several tests compare the
 * file's bytes as well as the answers, because a refused append must change nothing. The record
 * helpers undo the interleaving of a stored header, so that a test can search it or alter it in
 * place.
 */
#include <functional>
#include <string>
#include <vector>

#include "messages/header/item_entry.h"
#include "messages/header/stored_header.h"
#include "platform/file.h"
#include "postoffice/bodies/message_text.h"
#include "support/api_fixture.h"
#include "support/child_process.h"
#include "support/require_step.h"
#include "support/sample_bytes.h"

namespace ko::test {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;

// Bob has a short message and one with a large file in his inbox.
class ArchiveTest : public MailTest {
 protected:
  // The fault test also names it as the fault's file, so that the failures it counts are those of
  // the archive and not of the post office.
  static constexpr char kFileName[] = "kept.arc";

  // The noise is 150,000 bytes long, so that the cut at 100,000 in the last test falls inside the
  // one archived message.
  void SetUp() override {
    const std::string file(AsText(NoiseBytes(150'000)));
    RequireOk(SendMail(ann_, {.subject = "short", .to = {kBob}, .items = {{"note", "Hello"}}}));
    RequireOk(SendMail(ann_, {.subject = "long",
                              .to = {kBob},
                              .items = {{"note", "See file"}, {"data", file, KO_FORMAT_FILE}}}));
    inbox_ = OpenInbox(bob_);
  }

  // The file need not exist yet: a test opens it before the first append and counts 0. TryOpen is
  // used because a file without a whole first record must give a null handle, which the damage
  // test checks.
  ApiHandle OpenArchive(const ApiSession& session) const {
    return session.TryOpen(KO_TYPE_ARCHIVE, path_.c_str());
  }
  // Picks the source by moving inbox_ itself, so the shared handle stays on that message
  // afterwards.
  KoError Append(KoHandle archive, const std::string& subject) const {
    inbox_.GoTo(subject, KO_ATTR_SUBJECT);
    return KoAdd(archive, inbox_, 0, nullptr);
  }
  // Opens a new handle for each append, so an archive handle that the test already holds is not
  // moved by it.
  void Fill(const std::vector<std::string>& subjects) const {
    for (const std::string& subject : subjects) RequireOk(Append(OpenArchive(bob_), subject));
  }
  static ApiHandle OpenDrafts(const ApiSession& session) {
    return session.OpenUnder(session.OpenAt(KO_TYPE_TOP_FOLDERS, "Drafts"), KO_TYPE_MESSAGES);
  }

  // The run of the archive at that offset, no longer interleaved.
  Bytes ReadRun(uint32_t offset, size_t size) const {
    // A run that reaches past the end of the file comes back shorter, and an offset past the end
    // throws, as substr does. Each run is transformed by itself.
    Bytes run = ToBytes(AsBytes(ReadWholeFile(path_).substr(offset, size)));
    TransformBlocksIn(run);
    return run;
  }
  // Takes an offset from 0, whereas positions in the list start at 1: the record at offset 0 is
  // position 1.
  RecordBuffer ReadArchivedRecord(uint32_t offset) const {
    return RequireStep(ReadRecord(
        [&](uint32_t at, size_t size) -> ApiResult<Bytes> { return ReadRun(offset + at, size); }));
  }
  // `change` must keep the length of the header part.
  void ChangeHeaderPart(uint32_t offset, const std::function<void(RecordBuffer&)>& change) const {
    RecordBuffer record = ReadArchivedRecord(offset);
    // Taken before the change, because exactly this many bytes are replaced in the file.
    const size_t length = record.fixed().header_part_length;
    change(record);
    Bytes bytes = record.Serialize();
    // The fixed part and the rest of the header part are interleaved separately, so they need two
    // calls. One call over both would not match what ReadRun undoes.
    TransformBlocksOut(MutableByteView(bytes).first(kFixedPartSize));
    TransformBlocksOut(MutableByteView(bytes).subspan(kFixedPartSize, length - kFixedPartSize));
    // Writes back the first `length` bytes and no more, so that the items and the records behind
    // the header keep their offsets.
    WriteWholeFile(path_, ReadWholeFile(path_).replace(offset, length, AsText(bytes), 0, length));
  }

  // Must stay above path_, which is initialized from it.
  const TempDirectory shelf_;
  const std::string path_ = shelf_.PathOf(kFileName);
  ApiHandle inbox_;
};

TEST_F(ArchiveTest, MessagesComeBackEqualInAnotherProcess) {
  inbox_.GoTo("long", KO_ATTR_SUBJECT);
  const ApiHandle forward = bob_.Open(KO_TYPE_FORWARD, inbox_);
  RequireOk(forward.Set(KO_ATTR_SUBJECT, "forward"));
  RequireOk(forward.Set(KO_ATTR_PRIORITY, 2));
  RequireOk(Address(bob_, forward, kBob));
  RequireOk(KoSend(forward));
  // Read while the messages are still in the inbox, as the standard for both later comparisons.
  // The order is short, long, forward.
  const std::vector<ReceivedMail> mail = ReadAllMail(bob_, inbox_);
  const auto identities = [](const ApiHandle& list) {
    return list.Collect([&] { return list.Binary(KO_ATTR_MESSAGE_ID); });
  };
  // The loop below moves whatever is first until KoFirst answers 0, so the archive gets the
  // messages in inbox order, and the ids can be compared as a list.
  const std::vector<std::string> ids = identities(inbox_);
  while (KoFirst(inbox_) != 0) ASSERT_EQ(KoMove(OpenArchive(bob_), inbox_, 0, nullptr), KO_OK);

  // Cat received none of these messages, so what she reads here has to come from the file.
  ChildProcess reader([&] {
    const ApiSession cat = office_.LogIn(kCat);
    const ApiHandle archive = OpenArchive(cat);
    EXPECT_EQ(ReadAllMail(cat, archive), mail);
    const ApiHandle drafts = OpenDrafts(cat);
    // KoAdd leaves drafts on the entry it has made, which is why the two lists can be compared
    // without a search.
    for (const uint32_t position : archive.Ids()) {
      archive.GoTo(position);
      ASSERT_EQ(KoAdd(drafts, archive, 0, nullptr), KO_OK);
      EXPECT_EQ(drafts.Text(KO_ATTR_SUBJECT), archive.Text(KO_ATTR_SUBJECT));
      EXPECT_EQ(drafts.Number(KO_ATTR_ENTRY_UNIQUE_ID), archive.Number(KO_ATTR_STORED_UNIQUE_ID));
    }
    // Both lists still stand on the last message, the forward. What it encloses is the long
    // message, hence mail[1].
    for (const ApiHandle* list : {&archive, &drafts}) {
      const ApiHandle enclosed = cat.OpenUnder(cat.Open(KO_TYPE_ENCLOSURES, *list), KO_TYPE_SENDER);
      EXPECT_EQ(enclosed.Text(KO_ATTR_NAME), mail[1].sender);
    }
  });
  // The parent must wait before it looks, since the child fills the drafts that are checked next.
  ASSERT_EQ(reader.Wait(), ChildEnd::kPassed);

  const ApiHandle drafts = OpenDrafts(cat_);
  EXPECT_EQ(identities(drafts), ids);
  EXPECT_EQ(ReadAllMail(cat_, drafts), mail);
  // The third entry is the forward, which was sent with priority 2 and so has the additional flag.
  EXPECT_THAT(
      drafts.Numbers(KO_ATTR_MESSAGE_FLAGS),
      ElementsAre(KO_MESSAGE_READ, KO_MESSAGE_READ, KO_MESSAGE_READ | KO_MESSAGE_PRIORITY_ABOVE_1));
}

TEST_F(ArchiveTest, ListFindsWhatOthersAppendAndChangesNothing) {
  const ApiHandle archive = OpenArchive(bob_);
  EXPECT_EQ(KoCount(archive), 0U);
  EXPECT_EQ(archive.Text(KO_ATTR_NAME), path_);
  ASSERT_EQ(Append(archive, "short"), KO_OK);
  // A position is the record's offset plus 1. If the first record takes 700 bytes, the second
  // starts at offset 700 and has position 701.
  const auto second = static_cast<uint32_t>(ReadWholeFile(path_).size() + 1);
  Fill({"long"});

  // The handle still counts 1 after the other handle's append, and discovers the new record when
  // it steps forward.
  EXPECT_EQ(KoCount(archive), 1U);
  EXPECT_EQ(KoNext(archive), second);
  // A position in the middle of a record must match nothing, or the list would read a header from
  // arbitrary bytes.
  const uint32_t inside = second + 1;
  EXPECT_EQ(KoMatch(archive, KO_ATTR_RECORD_ID, &inside, 0), 0U);
  EXPECT_EQ(KoPrev(archive), 1U);
  EXPECT_EQ(archive.Find("long", KO_ATTR_SUBJECT), second);

  // The archive serves as its own source: the long message is read from the file and appended to
  // it, which makes three records.
  ASSERT_EQ(KoAdd(archive, archive, 0, nullptr), KO_OK);
  EXPECT_EQ(ReadMail(bob_, archive), ReadInbox(bob_).back());
  EXPECT_EQ(archive.Number(KO_ATTR_MESSAGE_FLAGS), 1U);
  // From here on every call must be refused: records can't be changed, deleted or moved out, a
  // folder summary and an unsent message can't be archived, and Ann can't file from a handle of
  // Bob's session. The count of 3 at the end shows that none of them added anything.
  EXPECT_EQ(archive.Set(KO_ATTR_MESSAGE_FLAGS, 0), KO_ERR_FAILED);
  EXPECT_EQ(KoDestroy(archive), KO_ERR_FAILED);
  EXPECT_EQ(KoMove(inbox_, archive, 0, nullptr), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(KoAdd(archive, bob_.Open(KO_TYPE_FOLDER_SUMMARY), 0, nullptr), KO_ERR_FAILED);
  EXPECT_EQ(KoAdd(archive, Compose(bob_, {.subject = "unsent"}), 0, nullptr), KO_ERR_FAILED);
  EXPECT_EQ(KoAdd(OpenDrafts(ann_), archive, 0, nullptr), KO_ERR_FAILED);
  EXPECT_EQ(KoCount(archive), 3U);
}

TEST_F(ArchiveTest, HiddenBlindRecipientsStayOutOfTheFile) {
  RequireOk(SendMail(ann_, {.subject = "secret", .to = {kBob}, .blind = {kCat}}));
  // The handle from SetUp was opened before this message was sent.
  inbox_ = OpenInbox(bob_);
  Fill({"secret"});
  const std::string record(AsText(ReadArchivedRecord(0).Serialize()));
  // Finding Bob's name proves that the bytes are readable, without which the missing name of Cat
  // would prove nothing.
  EXPECT_NE(record.find("Jones"), std::string::npos);
  EXPECT_EQ(record.find("Young"), std::string::npos);
}

TEST_F(ArchiveTest, FailedAppendLeavesTheFileAndTheSourceAsTheyWere) {
  Fill({"short"});
  const std::string before = ReadWholeFile(path_);
  const ApiHandle archive = OpenArchive(bob_);
  inbox_.GoTo("long", KO_ATTR_SUBJECT);
  for (Fault fault :
       {Fault{.operation = FileOperation::kWrite},
        Fault{.operation = FileOperation::kWrite, .effect = FaultEffect::kShortTransfer},
        Fault{.operation = FileOperation::kSync}}) {
    // Moves the fault one call further on each pass, until an append gets through without meeting
    // it. Every write or sync of the append has then failed once.
    for (fault.file = kFileName;; ++fault.at) {
      faults_.Inject(fault);
      const KoError answer = KoAdd(archive, inbox_, 0, nullptr);
      const bool struck = faults_.strikes() != 0;
      faults_.Reset();
      // Holds in both directions: a fault must not be swallowed, and without one the append must
      // succeed.
      ASSERT_EQ(answer != KO_OK, struck) << fault.at;
      if (!struck) break;
      ASSERT_EQ(ReadWholeFile(path_), before) << fault.at;
    }
    EXPECT_GT(fault.at, 1);
    // The last pass succeeded and left its record behind, so the file is cut back for the next
    // kind of fault.
    CutFile(path_, before.size());
  }
  faults_.Inject(
      {.operation = FileOperation::kWrite, .file = kFileName, .effect = FaultEffect::kFullDisk});
  // The message is still in the inbox afterwards, so a move must not delete its source when the
  // append has failed.
  EXPECT_EQ(KoMove(archive, inbox_, 0, nullptr), KO_ERR_SHORT_WRITE);
  EXPECT_THAT(InboxSubjects(bob_), ElementsAre("short", "long"));
  EXPECT_THAT(archive.Texts(KO_ATTR_SUBJECT), ElementsAre("short"));
}

TEST_F(ArchiveTest, MoveDeletesTheArchivedMessageWhereverTheCallbackLeavesTheSource) {
  // Static because the callback is a lambda without captures, which can still name a static
  // variable.
  static KoHandle source = nullptr;
  source = inbox_;
  KoSetTaskCallBack(bob_, [](KoTaskProgress* /*progress*/) -> uint16_t {
    // Moves the source from "short" to "long" in the middle of the move. A deletion that went by
    // the current position would then remove the wrong message.
    KoLast(source);
    return 0;
  });
  const ApiHandle archive = OpenArchive(bob_);
  ASSERT_EQ(KoMove(archive, inbox_, 0, nullptr), KO_OK);
  EXPECT_THAT(archive.Texts(KO_ATTR_SUBJECT), ElementsAre("short"));
  EXPECT_THAT(InboxSubjects(bob_), ElementsAre("long"));
}

TEST_F(ArchiveTest, AppendsOfSeveralProcessesDoNotMix) {
  Fill({"long"});
  ASSERT_TRUE(RunInChildren(3, [&](int /*child*/) {
    const ApiSession bob = office_.LogIn(kBob);
    const ApiHandle archive = OpenArchive(bob);
    // Counts successes alone. A lock timeout is expected while others append, and is simply tried
    // again.
    for (int appended = 0; appended < 4;) {
      const KoError answer = KoAdd(archive, archive, 0, nullptr);
      if (answer == KO_ERR_LOCK_TIMEOUT) continue;
      ASSERT_EQ(answer, KO_OK);
      ++appended;
    }
  }));
  const ApiHandle archive = OpenArchive(bob_);
  // One record from Fill and 3 children with 4 appends each: 1 + 12 = 13.
  EXPECT_EQ(KoCount(archive), 13U);
  EXPECT_THAT(ReadAllMail(bob_, archive), Each(ReadInbox(bob_).back()));

  File holder = RequireStep(qFileOpen(path_, kOpenSharedReadWrite));
  // While another open file holds this byte, the append can't get its lock and has to give up with
  // the timeout.
  ASSERT_OK(holder.qFileLock(0xFFFFFFFE, 1));
  EXPECT_EQ(Append(archive, "short"), KO_ERR_LOCK_TIMEOUT);
}

TEST_F(ArchiveTest, FirstRecordThatIsNotWholeEndsTheArchive) {
  Fill({"short", "short", "short"});
  const std::string sound = ReadWholeFile(path_);
  // The three records are equally long, so the second starts at `length` and the third at 2 *
  // `length`.
  const auto length = static_cast<uint32_t>(sound.size() / 3);
  const auto set_length = [&](uint32_t total) {
    ChangeHeaderPart(length, [&](RecordBuffer& record) {
      record.fixed().total_length = record.fixed().recipient_block_offset = total;
    });
  };
  // The second record lacks its last byte, then has just 5 bytes, then claims length 0, which
  // would keep a reader on the spot. The last length wraps around: with 1000 bytes a record, 1000
  // + (2^32 - 1000) is 0 in 32 bits, which leads back to the first record.
  const std::function<void()> damages[] = {
      [&] { CutFile(path_, 2 * length - 1); }, [&] { CutFile(path_, length + 5); },
      [&] { set_length(0); }, [&] { set_length(0U - length); }};
  for (const auto& damage : damages) {
    WriteWholeFile(path_, sound);
    damage();
    const std::string damaged = ReadWholeFile(path_);
    const ApiHandle archive = OpenArchive(bob_);
    // The third record is intact in the last two cases, but can't be reached past the broken one.
    EXPECT_THAT(archive.Ids(), ElementsAre(1));
    EXPECT_EQ(KoLast(archive), 1U);
    // A record appended behind the damage could never be found, so the append is refused and the
    // file stays as it is.
    EXPECT_EQ(Append(archive, "short"), KO_ERR_ARCHIVE_DAMAGED);
    EXPECT_EQ(ReadWholeFile(path_), damaged);
  }
  // Without a whole first record the file does not open at all, unlike one that is damaged further
  // on.
  for (const std::string& bytes :
       {sound.substr(0, 20), sound.substr(0, length - 1), std::string(AsText(NoiseBytes(500)))}) {
    WriteWholeFile(path_, bytes);
    EXPECT_EQ(OpenArchive(bob_).get(), nullptr);
  }
}

TEST_F(ArchiveTest, ItemThatPointsOutsideItsMessageIsNeitherReadNorFiled) {
  Fill({"short", "long"});
  ChangeHeaderPart(0, [](RecordBuffer& record) {
    for (const TaggedField& field : record.fields()) {
      if (field.type != FieldType::kItemEntry) continue;
      ItemEntry entry = ItemEntry::Parse(field);
      // The item now starts just behind its own message, where the file goes on with the long one.
      // An unchecked read would return bytes of that message.
      entry.position = record.fixed().total_length;
      RequireStep(record.SetData(field.id, entry.Data()));
    }
  });
  const ApiHandle archive = OpenArchive(bob_);
  EXPECT_EQ(KoItemOpen(bob_.Open(KO_TYPE_ITEMS, archive), KO_FORMAT_TEXT, KO_ITEM_READ), nullptr);
  EXPECT_EQ(KoAdd(OpenDrafts(bob_), archive, 0, nullptr), KO_ERR_BAD_HEADER);
  EXPECT_THAT(archive.Texts(KO_ATTR_SUBJECT), ElementsAre("short", "long"));
}

// The final check would find a body that is held without an entry.
TEST_F(ArchiveTest, FailedFilingKeepsNothing) {
  Fill({"long"});
  const ApiHandle archive = OpenArchive(bob_);
  const ApiHandle drafts = OpenDrafts(bob_);
  // The archive is whole when it is opened and loses its end at a lock taken during the filing, so
  // the item's content runs out halfway.
  faults_.BeforeEachCall([&](const FileCall& call) {
    if (call.operation == FileOperation::kLock) CutFile(path_, 100'000);
  });
  EXPECT_EQ(KoAdd(drafts, archive, 0, nullptr), KO_ERR_FAILED);
  faults_.BeforeEachCall({});
  EXPECT_THAT(drafts.Ids(), IsEmpty());
}

}  // namespace
}  // namespace ko::test
