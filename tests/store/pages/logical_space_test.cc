/*
 * Checks the logical space of a store file, the run of page bodies in which records and node pages
 * are given their places. Offsets count body bytes only, 504 to a page, so pages 1, 2 and 3 start
 * at 504, 1008 and 1512. The tests go from the bare placement rule to growing, reading and sealing
 * a real file. Changes are made under the file lock, and a second session shows what was
 * committed.
 */
#include "store/pages/logical_space.h"

#include "page_fixture.h"
#include "store/pages/header_page.h"
#include "store/pages/page_cache.h"
#include "store/pages/piece_layout.h"

namespace ko::test {
namespace {

using LogicalSpaceTest = PageLayerTest;

TEST(PlacementTest, FollowsTheRuleOfEachKind) {
  using enum Placement;
  // The ends are those of record space and of page space, with 0 for no node pages. With ends 1000
  // and 1512, the nodes fill 1008 to 1511. A block may cross pages but not nodes: 8 bytes at 1000
  // end at 1008 and stay, 9 go to 1512. An unbroken piece may not cross a page either, so 28 bytes
  // at 982, which would end at 1010, move to 1008. Behind nodes a record piece starts 4 bytes into
  // the page, at 1516.
  const struct {
    SpaceEnds ends;
    uint32_t size;
    Placement placement;
    uint64_t place;
  } cases[] = {
      {{1000, 0}, 20, kRecordPiece, 1008},   // no room for the header
      {{1000, 0}, 600, kRecordPiece, 1012},  // nor for the slots on the next page
      {{701, 0}, 400, kRecordPiece, 706},    // the slots end with the page
      {{982, 0}, 28, kRecordPiece, 982},     // only the check value passes the end
      {{1008, 1008}, 28, kRecordPiece, 1008},
      {{980, 1512}, 28, kRecordPiece, 980},  // just fits before the nodes
      {{982, 1512}, 28, kRecordPiece, 1516},
      {{1008, 1512}, 28, kRecordPiece, 1516},
      {{980, 0}, 28, kUnbroken, 980},
      {{982, 0}, 28, kUnbroken, 1008},
      {{980, 1512}, 28, kUnbroken, 1512},
      {{1008, 0}, 28, kUnbroken, 1008},
      {{1000, 0}, 600, kBlock, 1000},
      {{1000, 1512}, 8, kBlock, 1000},
      {{1000, 1512}, 9, kBlock, 1512},
      {{1008, 1512}, 8, kBlock, 1512},
  };
  // The loop variable must be a reference, since the case number is worked out from its address
  // within the array.
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceInRecordSpace(c.ends, c.size, c.placement), c.place) << "case " << &c - cases;
  }
}

TEST_F(LogicalSpaceTest, NewFileHasItsTwoSealedRecords) {
  StoreFile& file = OpenIndexFile();
  EXPECT_THAT(GetHeaderField(file, FieldTag::kLastRecordId), IsOkAndHolds(1000u));
  EXPECT_THAT(GetHeaderField(file, FieldTag::kIndexListOffset), IsOkAndHolds(76u));
  EXPECT_EQ(file.pages().ends.record_space, kNewFileEnd);
  EXPECT_THAT(BytesAt(file, 76, 44), IsOkAndHolds(FromHex("01f096013c000200000000000000"
                                                          "3d00030000003e00000000003f0000000000"
                                                          "3d00040000003e0000000000")));

  ASSERT_OK(AcquireFileLock(file));
  ASSERT_OK(SetHeaderField(file, FieldTag::kSchemaCounter, 5));
  // The two records and their two-byte check values fill the new file without a gap: 0 + 74 + 2 =
  // 76, and 76 + 410 + 2 = 488, which is kNewFileEnd. The lock is still held here, so
  // SetHeaderField must have left the check value right without waiting for the commit.
  for (const auto& [offset, length] : {std::pair{0u, 74u}, std::pair{76u, 410u}}) {
    ASSERT_OK_AND_ASSIGN(const Bytes piece, BytesAt(file, offset, length + kCheckValueSize));
    EXPECT_EQ(LoadU16(piece, length), CheckValueOf(ByteView(piece).first(length)));
  }
}

// Each case starts from a new file and patches the deciphered header page. Writing it back through
// WriteFilePage keeps the page itself readable, so the status comes from the record's contents. A
// missing slot and a slot with a zero value are told apart.
TEST_F(LogicalSpaceTest, MalformedHeaderRecordIsRefused) {
  constexpr uint32_t kSecondSlot = kPieceHeaderSize + kSlotSize;
  const struct {
    uint32_t offset;
    std::string_view bytes;
    Status status;
  } cases[] = {
      {0, "02f0", Status::kDamaged},
      {kPieceLengthOffset, "f301", Status::kDamaged},  // one byte too long for the page
      {kPieceLengthOffset, "0900", Status::kDamaged},
      {kSecondSlot, "0000", Status::kFieldAbsent},
      {kSecondSlot + kSlotSize, "0000", Status::kFieldAbsent},
      {kSecondSlot + kSlotValueOffset, "00000000", Status::kDamaged},
  };
  for (const auto& c : cases) {
    store_.CreateStoreFile({kDirectoryFile});
    StoreFile& file = Attach(store_.NewHandle(), {kDirectoryFile});
    PageImage page;
    ASSERT_OK(ReadPage(file, file.cipher(), kFirstPageOffset, page));
    CopyBytes(FromHex(c.bytes), MutableByteView(page).subspan(kPageBodyOffset + c.offset));
    ASSERT_OK(WriteFilePage(file, kHeaderPageNumber, page));
    EXPECT_EQ(LoadHeader(file), c.status) << "case " << &c - cases;
  }
}

TEST_F(LogicalSpaceTest, NewSpaceIsZeroAndNeverReadFromTheFile) {
  StoreFile& file = OpenIndexFile();
  ASSERT_OK(AcquireFileLock(file));
  // Starts at 487, the last byte of record space, and runs nine bytes beyond it. The extension
  // below must still read as zeros.
  ASSERT_OK(WriteFileBytes(file, kNewFileEnd - 1, Bytes(10, 0xFF)));  // debris past the end
  ASSERT_OK_AND_ASSIGN(PagePin header, GetPage(file, kHeaderPageNumber));
  // The page allocated below has to take over this owner from the header page.
  ASSERT_OK(header.SetOwner(77));
  faults_.Reset();

  EXPECT_THAT(ExtendStoreFile(file, 512, Placement::kBlock), IsOkAndHolds(kNewFileEnd));
  EXPECT_THAT(BytesAt(file, kNewFileEnd, 512), IsOkAndHolds(Bytes(512)));

  // Record space now ends at 488 + 512 = 1000, inside page 1, so the first page free for a node is
  // 2, and page space ends at 3 * 504 = 1512. A piece of 28 bytes at 1000 would run into that
  // node, so it goes to 1516.
  ASSERT_OK_AND_ASSIGN(const PagePin node, AllocatePage(file, PageKind::kInnerNode));
  EXPECT_EQ(node.number(), 2u);
  EXPECT_EQ(node.kind(), PageKind::kInnerNode);
  EXPECT_EQ(node.owner(), 77u);
  EXPECT_THAT(GetHeaderField(file, FieldTag::kPageSpaceEnd), IsOkAndHolds(1512u));

  EXPECT_THAT(ExtendStoreFile(file, 28, Placement::kRecordPiece), IsOkAndHolds(1516u));
  EXPECT_THAT(BytesAt(file, 1008, 1), FailsWith(Status::kWrongPageKind));
  EXPECT_EQ(WriteFileBytes(file, 1008, Bytes(1)), Status::kWrongPageKind);
  EXPECT_EQ(faults_.Count(FileOperation::kRead), 0);
}

TEST_F(LogicalSpaceTest, ReadPastTheKnownEndRefreshesAnUnlockedFileOnce) {
  StoreFile& reader = OpenIndexFile();
  const Bytes bytes = NoiseBytes(600);
  // The reader was opened before this commit and still knows the old end, so its first read must
  // reload the header to find the bytes.
  const uint32_t offset = CommitBytes(OpenIndexFile(), bytes);

  EXPECT_THAT(BytesAt(reader, offset, bytes.size()), IsOkAndHolds(bytes));
  EXPECT_TRUE(reader.post_office().header_reloaded());
  EXPECT_THAT(BytesAt(reader, offset + 600, 1), FailsWith(Status::kBeyondEnd));
  EXPECT_OK(CheckRecordRange(reader, offset, 600));
  // The sum must not be formed in 32 bits: 488 + 0xFFFFFFFF would wrap to 487 and seem to lie
  // within the file.
  EXPECT_EQ(CheckRecordRange(reader, offset, 0xFFFFFFFF), Status::kBeyondEnd);
  EXPECT_THAT(GetPageForOffset(reader, 0, Space::kPages), FailsWith(Status::kBeyondEnd));

  ASSERT_OK(AcquireFileLock(reader));
  ASSERT_OK(WriteFileBytes(reader, offset, Bytes(4)));
  EXPECT_THAT(BytesAt(reader, offset + 600, 1), FailsWith(Status::kBeyondEnd));
  EXPECT_THAT(BytesAt(reader, offset, 4), IsOkAndHolds(Bytes(4))) << "a locked file drops nothing";
}

TEST_F(LogicalSpaceTest, SealingSpansPagesAndChangesNothingThatIsRight) {
  StoreFile& file = OpenIndexFile();
  // 1008 - 488 = 520 bytes, so the check value falls at the start of page 2, apart from the bytes
  // that it covers. Until those two bytes are appended there is no place for it, and sealing
  // fails.
  const Bytes bytes = NoiseBytes(2 * kPageBodySize - kNewFileEnd);  // ends with page 1
  ASSERT_OK(AcquireFileLock(file));
  const uint32_t offset = AppendBytes(file, bytes);
  const auto length = static_cast<uint32_t>(bytes.size());
  EXPECT_EQ(UpdateHeaderChecksum(file, offset, length), Status::kBeyondEnd);

  AppendBytes(file, Bytes(kCheckValueSize));
  ASSERT_OK(UpdateHeaderChecksum(file, offset, length));
  ASSERT_OK_AND_ASSIGN(const Bytes stored, BytesAt(file, offset + length, kCheckValueSize));
  EXPECT_EQ(LoadU16(stored), CheckValueOf(bytes));

  // Sealing again finds the right value in place and must not count as a change.
  const uint64_t changes = file.bracket().changes();
  ASSERT_OK(UpdateHeaderChecksum(file, offset, length));
  EXPECT_EQ(file.bracket().changes(), changes);
}

TEST_F(LogicalSpaceTest, FileFillsItsLastPageAndThenRefusesToGrow) {
  StoreFile& file = OpenIndexFile();
  ASSERT_OK(AcquireFileLock(file));
  // Moves the end of page space to the start of the last page, so that the limit is reached
  // without filling the file. Only 16 bytes are free before page 1, so a larger block goes behind
  // page space. The refused request for one byte too many must use up nothing, as the exact fit
  // comes next.
  ASSERT_OK(SetHeaderField(file, FieldTag::kPageSpaceEnd, kLogicalSpaceSize - kPageBodySize));
  EXPECT_THAT(ExtendStoreFile(file, kPageBodySize + 1, Placement::kBlock),
              FailsWith(Status::kBeyondEnd));
  const Bytes last = NoiseBytes(kPageBodySize);
  const uint32_t offset = AppendBytes(file, last);
  EXPECT_THAT(ExtendStoreFile(file, 1, Placement::kBlock), FailsWith(Status::kBeyondEnd));
  EXPECT_THAT(AllocatePage(file, PageKind::kLeafNode), FailsWith(Status::kBeyondEnd));
  ASSERT_OK(ReleaseFileLock(file));

  EXPECT_THAT(BytesAt(OpenIndexFile(), offset, last.size()), IsOkAndHolds(last));
}

}  // namespace
}  // namespace ko::test
