/*
 * Checks how message texts are given space in the text file, written, read, shared between holders
 * and freed again. Most tests go through StoreBody, which first reserves a record and a range and
 * then writes the text between the begin and the end of a text access; ReadBody fetches it back by
 * number. As TextOf derives each text from its message number, the expected bytes can be rebuilt
 * wherever they are needed. ExpectSpaceAddsUp holds the index records against the stored totals,
 * also after several processes have worked at once.
 */
#include <algorithm>
#include <array>
#include <random>
#include <sstream>

#include "postoffice/bodies/message_records.h"
#include "postoffice/settings.h"
#include "store/indexes/index_search.h"
#include "store/io/store_file.h"
#include "store/pages/page_layout.h"
#include "store/post_office_handle.h"
#include "store/records/containers.h"
#include "store/records/record_calls.h"
#include "store/records/store_change.h"
#include "support/child_process.h"
#include "support/layered_file_system.h"
#include "support/post_office_fixture.h"
#include "support/require_step.h"

namespace ko::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr HolderId kAnn = 1001;
constexpr HolderId kBob = 1002;

// Differs from message to message, and has no zero byte.
Bytes TextOf(MessageNumber number, uint32_t length) {
  Bytes text(length);
  // The remainder is 0 to 250, so the sum is 1 to 251 and fits a byte. Message 2 begins with 1 +
  // 62 = 63, message 3 with 94. Having no zero lets a test tell text from padding.
  for (uint32_t i = 0; i < length; ++i) text[i] = static_cast<uint8_t>(1 + (number * 31 + i) % 251);
  return text;
}

// Its kind records its length.
Result<MessageTextCursor> ReserveBody(PostOffice& post_office, uint32_t length,
                                      const FieldList& fields = {{FieldTag::kHolder, kAnn}}) {
  // The creation fills in the number and the range that WriteBody and the tests use later. The
  // length goes into the kind because the last test finds the records through the index, without
  // their cursors.
  MessageTextCursor cursor{.text_length = length, .text_kind = length};
  KO_RETURN_IF_ERROR(CreateMessageRecord(post_office, cursor, fields));
  return cursor;
}

// The text goes out in pieces, as a stream writes it.
Status WriteBody(PostOffice& post_office, MessageTextCursor& cursor) {
  const uint32_t length = cursor.text_length;
  const Bytes text = TextOf(cursor.number, length);
  KO_ASSIGN_OR_RETURN(TextAccess access, BeginMessageTextAccess(post_office, cursor));
  // Pieces of 700 do not line up with the steps of 504 in which ranges grow, so writes start and
  // end inside pages. A text of 2000 goes out as 700, 700 and 600.
  for (uint32_t at = 0; at < length; at += 700) {
    const ByteView piece = ByteView(text).subspan(at, std::min(700U, length - at));
    KO_RETURN_IF_ERROR(WriteMessageText(post_office, cursor.number, cursor, at, piece));
  }
  return EndMessageTextAccess(access);
}

Result<MessageTextCursor> StoreBody(PostOffice& post_office, uint32_t length,
                                    const FieldList& fields = {{FieldTag::kHolder, kAnn}}) {
  // A refused reservation returns here, before any text is written, so the tests of a full file
  // see the status of the reservation itself.
  KO_ASSIGN_OR_RETURN(MessageTextCursor cursor, ReserveBody(post_office, length, fields));
  KO_RETURN_IF_ERROR(WriteBody(post_office, cursor));
  return cursor;
}

Result<Bytes> ReadBody(PostOffice& post_office, MessageNumber number, uint32_t length) {
  // The cursor is fresh, so the message has to be found by its number alone. The result is cut to
  // the bytes delivered, which may be fewer than asked for.
  MessageTextCursor cursor;
  Bytes text(length);
  KO_ASSIGN_OR_RETURN(const size_t count, ReadMessageText(post_office, number, cursor, 0, text));
  text.resize(count);
  return text;
}

std::vector<TextRange> RangesIn(PostOffice& post_office, RecordId index, FieldTag offset,
                                FieldTag length) {
  PostOfficeHandle& store = post_office.store();
  std::vector<TextRange> ranges;
  for (const RecordReference record :
       RequireStep(CollectRecords(store, {kMessageIndexFile, index}))) {
    ranges.push_back({RequireStep(GetRecordValue(store, record, offset)),
                      RequireStep(GetRecordValue(store, record, length))});
  }
  return ranges;
}

// The tests compare this list element by element, so they depend on the index giving the extents
// in order of offset.
std::vector<TextRange> FreeExtents(PostOffice& post_office) {
  return RangesIn(post_office, kExtentsByOffset, FieldTag::kExtentOffset, FieldTag::kExtentLength);
}

// Bodies and free extents cover the used space exactly once, and the totals say so.
void ExpectSpaceAddsUp(PostOffice& post_office) {
  // Another handle or process may have changed the index since this handle last read it.
  ASSERT_OK(RefreshStoreFile(post_office.store(), kMessageIndexFile));
  std::vector<TextRange> ranges =
      RangesIn(post_office, kMessagesByNumber, FieldTag::kRangeOffset, FieldTag::kRangeLength);
  TextSpaceTotals counted{.messages = static_cast<uint32_t>(ranges.size())};
  for (const TextRange range : ranges) counted.used_bytes += range.length;
  for (const TextRange range : FreeExtents(post_office)) {
    ++counted.free_extents;
    counted.free_bytes += range.length;
    ranges.push_back(range);
  }
  std::sort(ranges.begin(), ranges.end(), [](auto a, auto b) { return a.offset < b.offset; });
  for (const TextRange range : ranges) {
    // After sorting, each range must start where the one before it ended. A gap makes the offset
    // larger than the running end, an overlap makes it smaller: after 0 + 2016 the next range has
    // to start at 2016.
    ASSERT_EQ(range.offset, counted.end);
    counted.end += range.length;
  }
  EXPECT_THAT(ReadTextSpaceTotals(post_office), IsOkAndHolds(counted));
}

class BodiesTest : public PostOfficeTest {
 protected:
  // Takes space without a message record, and in the exact length asked for: the rounding to whole
  // pages seen with bodies does not happen at this level.
  TextRange Allocate(uint32_t length) {
    return RequireStep(AllocateTextSpace(*post_office_, length, RangeUse::kOther));
  }
  Status Free(TextRange range) {
    return FreeTextSpace(*post_office_, kMessageTextFile, range, RangeUse::kOther);
  }

  std::unique_ptr<PostOffice> post_office_ = office_.Open();
};

TEST_F(BodiesTest, ABodyLivesUntilItsLastHolderGoesAndItsSpaceIsUsedAgain) {
  ASSERT_OK_AND_ASSIGN(MessageTextCursor shared, StoreBody(*post_office_, 2000));
  // This second body lies behind the first, so that freeing the first leaves a hole and does not
  // just move the end of the used space back.
  ASSERT_OK(StoreBody(*post_office_, 10));
  // Bob now holds the body twice and has to be removed twice. With Ann that makes three holds.
  ASSERT_OK(AddMessageHolders(*post_office_, shared.number, std::array{kBob, kBob}));
  EXPECT_EQ(AddMessageHolders(*post_office_, 99, std::array{kBob}), Status::kKeyNotFound);

  const auto reader = office_.Open();
  ASSERT_OK(RemoveMessageHolder(*post_office_, shared.number, kAnn));
  EXPECT_EQ(RemoveMessageHolder(*post_office_, shared.number, kAnn), Status::kNotAHolder);
  ASSERT_OK(RemoveMessageHolder(*post_office_, shared.number, kBob));
  // One of Bob's two holds is left, so a removal that names nobody must not delete the body. Bob
  // is by now both a holder and a former holder.
  ASSERT_OK(RemoveMessageHolder(*post_office_, shared.number, std::nullopt));
  EXPECT_THAT(ReadBody(*reader, shared.number, 2000), IsOkAndHolds(TextOf(shared.number, 2000)));
  EXPECT_THAT(
      RequireStep(FindMessageRecord(*post_office_, shared.number)).Numbers(FieldTag::kFormerHolder),
      IsOkAndHolds(ElementsAre(kAnn, kBob)));

  ASSERT_OK(RemoveMessageHolder(*post_office_, shared.number, kBob));
  // Both 2000 and 1999 bytes take a range of 2016, so the new text fits the hole exactly and lands
  // on the old offset. That is the case in which a stale cursor would point at somebody else's
  // text.
  ASSERT_OK_AND_ASSIGN(const MessageTextCursor heir, StoreBody(*post_office_, 1999));
  EXPECT_EQ(heir.range_offset, shared.range_offset);
  // The reader knows neither change yet, and must not take one text for the other.
  Bytes buffer(100);
  EXPECT_THAT(ReadMessageText(*reader, shared.number, shared, 5, buffer),
              FailsWith(Status::kTextKeptChanging));
  EXPECT_THAT(ReadBody(*reader, heir.number, 1999), IsOkAndHolds(TextOf(heir.number, 1999)));
  ExpectSpaceAddsUp(*post_office_);
}

TEST_F(BodiesTest, ATextFillsWholePagesAndReadsOnIntoItsPadding) {
  // A range is the length plus 8, rounded up to a multiple of 504. 496 + 8 just fills one step,
  // while 497 + 8 = 505 needs a second; 1401 + 8 = 1409 needs three.
  for (const auto& [length, range_length] :
       {std::pair{1U, 504U}, {496U, 504U}, {497U, 1008U}, {498U, 1008U}, {1401U, 1512U}}) {
    ASSERT_OK_AND_ASSIGN(MessageTextCursor cursor, StoreBody(*post_office_, length));
    EXPECT_EQ(cursor.range_length, range_length);
    Bytes padded = TextOf(cursor.number, length);
    padded.resize(range_length - 8);
    EXPECT_THAT(ReadBody(*post_office_, cursor.number, 9999), IsOkAndHolds(padded)) << length;
    // This offset is one past the end of the readable bytes, which number the range length less 8.
    EXPECT_THAT(ReadMessageText(*post_office_, cursor.number, cursor, range_length - 7, padded),
                FailsWith(Status::kBeyondText));
  }
}

TEST_F(BodiesTest, ARewriteStaysInsideItsOwnText) {
  ASSERT_OK_AND_ASSIGN(const MessageTextCursor first, StoreBody(*post_office_, 500));
  ASSERT_OK_AND_ASSIGN(MessageTextCursor cursor, StoreBody(*post_office_, 500));
  const MessageNumber second = cursor.number;

  // The first page ends two bytes before the text does, and the cursor is the other message's.
  Bytes expected = TextOf(first.number, 500);
  std::fill_n(expected.begin(), 498, 'x');
  ASSERT_OK_AND_ASSIGN(const TextAccess access, BeginMessageTextAccess(*post_office_, cursor));
  // The message number decides where the text goes, not the cursor, which still describes the
  // second message. Trusting the cursor would put these bytes into the wrong body.
  ASSERT_OK(WriteMessageText(*post_office_, first.number, cursor, 0, Bytes(498, 'x')));

  EXPECT_THAT(WriteMessageText(*post_office_, first.number, cursor, 500, expected),
              FailsWith(Status::kBeyondText));
  // A start at 500, the text's very end, was refused above. Now the cursor claims 5000, so an
  // offset of 501 is refused only if the limit comes from the message itself.
  cursor.text_length = 5000;  // as from a damaged header
  EXPECT_THAT(WriteMessageText(*post_office_, first.number, cursor, 501, expected),
              FailsWith(Status::kBeyondText));
  EXPECT_THAT(ReadBody(*post_office_, first.number, 500), IsOkAndHolds(expected));
  EXPECT_THAT(ReadBody(*post_office_, second, 500), IsOkAndHolds(TextOf(second, 500)));
}

TEST_F(BodiesTest, ACopyKeepsItsIdentityAndTakesItsDependentsAlong) {
  PostOfficeHandle& store = post_office_->store();
  const FieldList identity{{FieldTag::kUniqueId, 7U}, {FieldTag::kMessageUniqueId, 8U}};
  ASSERT_OK_AND_ASSIGN(const MessageTextCursor cursor, StoreBody(*post_office_, 5, identity));
  EXPECT_EQ(cursor.unique_id, 8);

  ASSERT_OK_AND_ASSIGN(auto change, StoreChange::Begin(store, kMessageIndexFile));
  ASSERT_OK(SetRecordUserFlags(store, {kMessageIndexFile, cursor.record}, kHasDependentsFlag));
  RecordReference unrelated;
  // Two dependents have key 1 and one has key 2. The test counts on the message going by key 1:
  // its removal takes the first two along, and `unrelated`, overwritten in each turn, ends as the
  // one that stays.
  for (const uint32_t key : {1U, 1U, 2U}) {
    ASSERT_OK_AND_ASSIGN(auto record,
                         CreateRecord(store, kMessageIndexFile, RecordType::kDependent, identity));
    ASSERT_OK(record.Set(FieldTag::kDependentKey, key));
    ASSERT_OK(record.Commit());
    unrelated = record.reference();
  }
  ASSERT_OK(change.Commit());

  // The identity fields name no holder, so a removal without a name is enough to delete this
  // message.
  ASSERT_OK(RemoveMessageHolder(*post_office_, cursor.number, std::nullopt));
  EXPECT_THAT(CollectRecords(store, {kMessageIndexFile, kDependentsByMessage}),
              IsOkAndHolds(ElementsAre(unrelated)));
}

TEST_F(BodiesTest, ADeletionIsCountedInTheStatistics) {
  office_.Write("qvstat.lg", "   5, 10f," + std::string(259, ' ') + "\r\n");
  auto counting = office_.Open();
  ASSERT_OK_AND_ASSIGN(const MessageTextCursor cursor, StoreBody(*counting, 1000));
  clock_.Advance(16 * kMillisecondsPerSecond);
  ASSERT_OK(RemoveMessageHolder(*counting, cursor.number, kAnn));
  ASSERT_OK(ClosePostOffice(std::move(counting)));
  // The numbers are hexadecimal: one deletion, 3f0 = 1008 bytes for the range of a 1000-byte text,
  // 10 = 16 for the seconds the clock was advanced, and 100 = 256, the square of 16.
  EXPECT_THAT(office_.Read("qvstat.lg"), testing::ContainsRegex(" 1 +3f0 +10 +100 "));
}

TEST_F(BodiesTest, FreeSpaceIsTakenByBestFitAndMergesWithItsNeighbours) {
  std::vector<TextRange> r;
  // The ranges start at 0, 2016, 2024, 3032, 3040, 3840 and 3848, and the used space ends at 3856.
  // The small ones keep the freed ones apart.
  for (const uint32_t length : {2016U, 8U, 1008U, 8U, 800U, 8U, 8U}) r.push_back(Allocate(length));
  for (const size_t i : {0U, 2U, 4U}) ASSERT_OK(Free(r[i]));
  // The hole of 2016 comes first and is large enough, but the one of exactly 1008 fits better. The
  // next request, 801, is one too many for the hole of 800, so it cuts the large one and leaves
  // 1215 bytes at 801.
  EXPECT_EQ(Allocate(1008), r[2]);
  EXPECT_EQ(Allocate(801), (TextRange{0, 801}));
  EXPECT_THAT(FreeExtents(*post_office_), ElementsAre(TextRange{801, 1215}, r[4]));

  // In turn: a range that is free already, one that runs from used into free space, one that
  // starts on the last free byte, one that passes the end by a byte, and one whose end wraps
  // around in 32 bits.
  for (const TextRange bad : {r[4], TextRange{800, 2}, TextRange{2015, 2},
                              TextRange{r[6].offset, 9}, TextRange{r[6].offset, 0xFFFFFFFF}}) {
    EXPECT_EQ(Free(bad), Status::kBadFreeRange) << bad.offset;
  }
  // r[1] joins the hole before it and r[3] the one behind it; r[2] then closes the gap between the
  // two, and the first 801 bytes extend the result to 0. Freeing r[6], the last range, moves the
  // end back to 3848 and leaves no extent. Only r[5] now stands between the hole and the end, so
  // freeing it empties the file.
  for (const TextRange range : {r[1], r[3], r[2], TextRange{0, 801}, r[6]}) ASSERT_OK(Free(range));
  EXPECT_THAT(FreeExtents(*post_office_), ElementsAre(TextRange{0, r[5].offset}));
  ASSERT_OK(Free(r[5]));
  EXPECT_THAT(ReadTextSpaceTotals(*post_office_), IsOkAndHolds(TextSpaceTotals{}));
  EXPECT_THAT(FreeExtents(*post_office_), IsEmpty());
}

TEST_F(BodiesTest, AFullTextFileRefusesMoreChangesNothingAndTellsTheOperator) {
  // Adding anything to this length wraps around in 32 bits, and a wrapped sum would look like a
  // small request.
  EXPECT_THAT(StoreBody(*post_office_, 0xFFFFFFFF), FailsWith(Status::kBeyondEnd));
  // This leaves room for a single page body. A text of 497 needs a range of 1008, which no longer
  // fits.
  Allocate(kLogicalSpaceSize - kPageBodySize);
  ASSERT_OK_AND_ASSIGN(const TextSpaceTotals before, ReadTextSpaceTotals(*post_office_));
  EXPECT_THAT(StoreBody(*post_office_, 497), FailsWith(Status::kNoSpace));
  std::ostringstream end;
  end << " /S=Warn /E=Write .* /F=qvpoms.00 /O=" << std::hex << before.end << " ";
  EXPECT_THAT(office_.Read("qvnft.lg"), testing::ContainsRegex(end.str()));
  EXPECT_THAT(ReadTextSpaceTotals(*post_office_), IsOkAndHolds(before));
  // The refusal took nothing away: the last page body can still be had, and it may end exactly on
  // the limit.
  EXPECT_EQ(Allocate(kPageBodySize).end(), kLogicalSpaceSize);
  EXPECT_FALSE(post_office_->store().poisoned());
}

TEST_F(BodiesTest, AnExtentBeyondTheEndOfTheUsedSpaceIsNeverTaken) {
  // The extent made below contradicts the used space, so a check of the finished post office would
  // complain.
  SkipFinalCheck();
  const TextRange used = Allocate(2016);
  PostOfficeHandle& store = post_office_->store();
  {
    ASSERT_OK_AND_ASSIGN(auto change, StoreChange::Begin(store, kMessageIndexFile));
    ASSERT_OK_AND_ASSIGN(auto extent,
                         CreateRecord(store, kMessageIndexFile, RecordType::kFreeExtent,
                                      {{FieldTag::kExtentLength, 1008U},
                                       {FieldTag::kExtentOffset, used.offset + used.length + 504},
                                       {FieldTag::kTextFile, kMessageTextFile.value()}}));
    ASSERT_OK(extent.Commit());
    ASSERT_OK(change.Commit());
  }
  EXPECT_EQ(Allocate(1000), (TextRange{2016, 1000}));
  // The false extent covers 2520 to 3528 and has exactly the length asked for. The used space has
  // grown to 3016 and reaches into it, but the extent still ends beyond, so it must be passed
  // over.
  EXPECT_EQ(Allocate(1008), (TextRange{3016, 1008}));
}

uint32_t TextFileSize(PostOffice& post_office) {
  return RequireStep(GetStoreFileSize(post_office.store(), kMessageTextFile));
}

// The number of pages in use serves as the number of the page behind them, whose offset is the
// file size without free pages ahead. The argument has to be the body that lies last.
uint32_t EndOfPages(const MessageTextCursor& last) {
  return FileOffsetOfPage(PagesFor(last.range_offset + last.range_length));
}

// A client that writes free pages ahead of the end leaves them to the texts of every other one,
// and a client that keeps its files read-only writes them all the same.
TEST_F(BodiesTest, LaterTextsFillTheFreePagesWrittenAheadOfTheEnd) {
  for (const uint32_t setting : {0U, kHoldFilesReadOnlySetting}) {
    SCOPED_TRACE(setting);
    const TestPostOffice office;
    office.SetSetting(FieldTag::kPostOfficeFlags, setting);
    const auto writer = office.Open();
    // Only reserved so far: the free pages ahead are there before any text is written.
    ASSERT_OK_AND_ASSIGN(MessageTextCursor first, ReserveBody(*writer, 2000));
    const uint32_t size = TextFileSize(*writer);
    EXPECT_GT(size, EndOfPages(first));
    // In the read-only case the file is not open for writing at this point, although it has just
    // grown.
    EXPECT_EQ(writer->store().open_files().Find(kMessageTextFile)->io().file.mode().writes(),
              setting == 0);
    ASSERT_OK(WriteBody(*writer, first));

    const auto other = office.Open();
    std::vector<MessageTextCursor> bodies{first};
    // With the first text the ranges are 2016, 504, 3024 and 60480, in all 66024 bytes. They fit
    // the pages written ahead, so the second client has no reason to grow the file.
    for (const uint32_t length : {10U, 3000U, 60000U}) {
      bodies.push_back(RequireStep(StoreBody(*other, length)));
    }
    EXPECT_LT(EndOfPages(bodies.back()), size);
    EXPECT_EQ(TextFileSize(*other), size);
    for (const MessageTextCursor& body : bodies) {
      EXPECT_THAT(ReadBody(*writer, body.number, body.text_length),
                  IsOkAndHolds(TextOf(body.number, body.text_length)));
    }
    ExpectSpaceAddsUp(*writer);
    EXPECT_THAT(office.Check(), IsEmpty());
  }
}

// The pages ahead are only a saving: the text goes in without them, and the file keeps none of a
// write that failed half way.
TEST_F(BodiesTest, FreePagesThatCannotBeWrittenCostTheTextNothing) {
  for (const FaultEffect effect :
       {FaultEffect::kFail, FaultEffect::kShortTransfer, FaultEffect::kFullDisk}) {
    SCOPED_TRACE(static_cast<int>(effect));
    const TestPostOffice office;
    const auto post_office = office.Open();
    faults_.Inject({.operation = FileOperation::kWrite, .file = "qvpoms", .effect = effect});
    // The single fault strikes the write of the free pages, and the body must be stored all the
    // same.
    ASSERT_OK_AND_ASSIGN(const MessageTextCursor body, StoreBody(*post_office, 2000));
    EXPECT_EQ(faults_.strikes(), 1);
    faults_.Reset();
    EXPECT_EQ(TextFileSize(*post_office), EndOfPages(body));
    EXPECT_THAT(ReadBody(*office.Open(), body.number, body.text_length),
                IsOkAndHolds(TextOf(body.number, body.text_length)));

    ASSERT_OK_AND_ASSIGN(const MessageTextCursor next, StoreBody(*post_office, 10));
    EXPECT_GT(TextFileSize(*post_office), EndOfPages(next));
  }
}

// Reports the disk as all but full.
class NearlyFullDisk final : public LayeredFileSystem {
 public:
  PlatformResult<uint64_t> FreeSpace(const std::string& /*path*/) override { return 1 << 20; }

 private:
  // Handing the file back as it is leaves reads and writes alone; only the report of free space is
  // changed.
  std::unique_ptr<SystemFile> Wrap(std::unique_ptr<SystemFile> file) override { return file; }
};

TEST_F(BodiesTest, ANearlyFullDiskGetsNoFreePagesAhead) {
  // Nobody is handed this object: it takes effect by being constructed and has to stay alive while
  // the body is stored.
  const NearlyFullDisk disk;
  ASSERT_OK_AND_ASSIGN(const MessageTextCursor body, StoreBody(*post_office_, 2000));
  EXPECT_EQ(TextFileSize(*post_office_), EndOfPages(body));
}

// One process's share of the random run.
void ChurnBodies(PostOffice& post_office, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::pair<MessageTextCursor, HolderId>> holds;
  // The step doubles as the holder's id, so each hold a process takes has an id of its own.
  for (HolderId step = 1; step <= 60; ++step) {
    // Of seven outcomes three store a body, one adds a holder and three remove one. With nothing
    // held, storing is the only choice.
    const size_t action = holds.empty() ? 0 : random() % 7;
    if (action < 3) {
      const auto length = static_cast<uint32_t>(1 + random() % 3000);
      holds.emplace_back(RequireStep(StoreBody(post_office, length, {{FieldTag::kHolder, step}})),
                         step);
      continue;
    }
    // The chosen hold moves to the back, where it can be popped without shifting the others.
    std::swap(holds[random() % holds.size()], holds.back());
    // This is a copy because emplace_back below may move the vector's elements, which would leave
    // a reference dangling.
    const auto [body, holder] = holds.back();
    ASSERT_THAT(ReadBody(post_office, body.number, body.text_length),
                IsOkAndHolds(TextOf(body.number, body.text_length)));
    if (action == 3) {
      ASSERT_OK(AddMessageHolders(post_office, body.number, std::array{step}));
      holds.emplace_back(body, step);
    } else {
      ASSERT_OK(RemoveMessageHolder(post_office, body.number, holder));
      holds.pop_back();
    }
  }
}

// Its keys go into new trees, which reach the disk before the old page that has the counter.
TEST_F(BodiesTest, ATornFirstMessageBlocksNoLaterOne) {
  // The files are saved and put back below, so no handle may have them open.
  post_office_.reset();
  const TempDirectory::Files untouched = office_.ReadAllFiles();
  for (int write = 1;; ++write) {
    SCOPED_TRACE(write);
    // From this write on every write to the index file fails. Each round lets one more through,
    // until the first message gets in whole.
    faults_.Inject(
        {.operation = FileOperation::kWrite, .file = "qvpomi", .at = write, .times = kLasting});
    const bool stored = StoreBody(*office_.Open(), 100).ok();
    faults_.Reset();
    EXPECT_OK(StoreBody(*office_.Open(), 100));
    if (stored) break;
    office_.RestoreFiles(untouched);
  }
}

TEST(BodiesAcrossProcessesTest, NoTwoBodiesOverlapAndTheSpaceAddsUp) {
  const TestPostOffice office;
  // Each child opens the post office itself. Its number is the seed, so the children act
  // differently but each repeats its own sequence in every run.
  EXPECT_TRUE(RunInChildren(
      4, [&](int child) { ChurnBodies(*office.Open(), static_cast<uint32_t>(child)); }));

  const auto post_office = office.Open();
  ExpectSpaceAddsUp(*post_office);
  ASSERT_OK_AND_ASSIGN(const auto bodies, CollectRecords(post_office->store(),
                                                         {kMessageIndexFile, kMessagesByNumber}));
  EXPECT_GT(bodies.size(), 4);
  for (const RecordReference body : bodies) {
    ASSERT_OK_AND_ASSIGN(const auto record, OpenRecord(post_office->store(), body));
    ASSERT_OK_AND_ASSIGN(const MessageNumber number, record.Number(FieldTag::kMessageNumber));
    // ReserveBody put the length here. The cursors that knew it are gone with the children.
    ASSERT_OK_AND_ASSIGN(const uint32_t length, record.Number(FieldTag::kTextKind));
    EXPECT_THAT(ReadBody(*post_office, number, length), IsOkAndHolds(TextOf(number, length)));
  }
  EXPECT_THAT(office.Check(), IsEmpty());
}

}  // namespace
}  // namespace ko::test
