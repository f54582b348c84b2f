#include <string>

#include "store/pages/header_page.h"
#include "store/pages/logical_space.h"
#include "store/records/containers.h"
#include "store/records/record_calls.h"
#include "store/records/record_chain.h"
#include "store/records/record_piece.h"
#include "support/record_fixture.h"
#include "support/sample_bytes.h"
#include "support/store_checker.h"

namespace ko::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr FieldTag kLongBlobTag{600};

class RecordFormatTest : public RecordTest {
 protected:
  RecordFormatTest() {
    DefineField(post_office_, kLongBlobTag,
                {AttributeKind::kPasswordBlock,
                 AttributeDefinition::kBlockFlag | AttributeDefinition::kLongBlockFlag});
  }

  StoreFile& file() { return *post_office_.open_files().Find(kDirectoryFile); }

  Bytes Stored(uint32_t offset, size_t size) {
    Bytes bytes(size);
    RequireStep(ReadFileBytes(file(), offset, bytes));
    return bytes;
  }
};

TEST_F(RecordFormatTest, BootstrappedFilesAreSound) {
  for (const StoreFileId id : {kDictionaryFile, kDirectoryFile, kMailboxTemplateFile}) {
    EXPECT_THAT(CheckStoreFile(post_office_, id), IsEmpty());
  }
  const RecordCursor index_list = Open({kDirectoryFile, kIndexListRecord});
  EXPECT_THAT(index_list.Numbers(FieldTag::kListedIndex), IsOkAndHolds(ElementsAre(3, 4)));
  EXPECT_THAT(index_list.Numbers(FieldTag::kIndexKeyCount), IsOkAndHolds(ElementsAre(4, 2)));
  EXPECT_THAT(GetRecordFlags(post_office_, {kDirectoryFile, kDefinitionsIndex}),
              IsOkAndHolds(0x300U));
  EXPECT_EQ(store_.Read("qvpoms.00").size(), 1024U);
}

TEST_F(RecordFormatTest, PiecesAndBlocksHaveTheirKnownBytes) {
  const RecordCursor numbers = Open(AddEntry(
      {{FieldTag::kEntryKind, 1}, {FieldTag::kMailbox, 0x03000065}}, {.user_flags = 0x200}));
  EXPECT_EQ(Stored(numbers.offset(), 28),
            FromHex("01f01600d200e903000000020000d80001000000ca0065000003b56a"));

  const RecordCursor blocks =
      Open(AddEntry({{FieldTag::kName, "Mail"}, {kLongBlobTag, Bytes{'A'}}}));
  EXPECT_EQ(Stored(*blocks.Number(FieldTag::kName), 12), FromHex("07f005004d61696c00009a8d"));
  EXPECT_EQ(Stored(*blocks.Number(kLongBlobTag), 10), FromHex("0ff0010000004100c643"));
}

TEST_F(RecordFormatTest, FullRecordGrowsByThreeSlotsAndKeepsItsIndexes) {
  StoreChange change = BeginChange();
  RecordCursor record = Open(AddEntry({{FieldTag::kHolder, 10}, {FieldTag::kHolder, 11}}));
  EXPECT_THAT(ReadFieldEntry(record, 2), FailsWith(Status::kFieldAbsent));
  EXPECT_EQ(WriteFieldEntry(record, {FieldTag::kHolder, 2, 0}), Status::kEntryBeyondChain);

  ASSERT_OK(record.Append(FieldTag::kHolder, 12));

  EXPECT_THAT(CountRecordSlots(record), IsOkAndHolds(5U));
  EXPECT_THAT(record.Number({FieldTag::kHolder, 1}), IsOkAndHolds(11U));
  ASSERT_OK_AND_ASSIGN(const RecordPiece first, ReadPiece(file(), record.offset()));
  // Its own header and id, then the entry that gave way to the link, then the new one.
  EXPECT_EQ(Stored(first.next, 26),
            FromHex("01f022002800ea0300000000000047010b00000047010c000000"));
  EXPECT_THAT(OpenRecord(post_office_, {kDirectoryFile, 1002}), FailsWith(Status::kNoSuchRecord));

  ASSERT_OK(record.Delete());
  EXPECT_THAT(GetHeaderField(file(), FieldTag::kDeletedBytes), IsOkAndHolds(6U * 5 + 16));
  EXPECT_EQ(AddEntry().id, 1003U);
}

TEST_F(RecordFormatTest, SizesAreLimitedByTheirLengthFields) {
  StoreChange change = BeginChange();
  EXPECT_THAT(CountRecordSlots(Open(AddEntry())), IsOkAndHolds(2U));
  EXPECT_THAT(CreateRecord(post_office_, kDirectoryFile, RecordType::kLink, {}, {.slots = 10913}),
              FailsWith(Status::kTooManySlots));
  RecordCursor record = Open(AddEntry({}, {.slots = 10912}));
  EXPECT_THAT(CountRecordSlots(record), IsOkAndHolds(10912U));

  EXPECT_OK(record.Set(FieldTag::kPassword, Bytes(65535, 1)));
  EXPECT_EQ(record.Set(FieldTag::kPassword, Bytes(65536, 2)), Status::kWrongFieldKind);
  EXPECT_OK(record.Set(kLongBlobTag, Bytes(70001, 3)));
  ASSERT_OK(change.Commit());

  EXPECT_THAT(record.Data(FieldTag::kPassword), IsOkAndHolds(Bytes(65535, 1)));
  EXPECT_THAT(record.Data(kLongBlobTag), IsOkAndHolds(Bytes(70001, 3)));
  EXPECT_THAT(CheckStoreFile(post_office_, kDirectoryFile), IsEmpty());
}

TEST_F(RecordFormatTest, HostileBytesGiveAStatus) {
  const RecordReference target = AddEntry(
      {{FieldTag::kName, "Ann"}, {FieldTag::kWideName, u"Ann"}, {kLongBlobTag, Bytes(9, 1)}});
  const uint32_t other_record = Open(AddEntry()).offset();
  StoreChange growth = BeginChange();
  ASSERT_OK(Open(target).AppendAll(FieldList(6, {FieldTag::kHolder, 1})));
  ASSERT_OK(growth.Commit());

  const RecordCursor sound = Open(target);
  const RecordPiece first = *ReadPiece(file(), sound.offset());
  RecordSpaceReader space(file());
  const RecordPiece second = *ReadNextPiece(space, first);
  const uint32_t first_link = first.SlotOffset(first.end_index()) + kSlotValueOffset;
  const uint32_t second_link = second.SlotOffset(second.end_index()) + kSlotValueOffset;
  const auto u16 = [](uint16_t value) { return Bytes{uint8_t(value), uint8_t(value >> 8)}; };
  const auto u32 = [](uint32_t value) {
    Bytes bytes;
    ByteWriter(bytes).U32(value);
    return bytes;
  };

  const struct {
    const char* damage;
    uint32_t offset;
    Bytes bytes;
    Status expected;
  } cases[] = {
      {"wrong magic", first.offset, u16(0xF002), Status::kBadRecordPiece},
      {"no slots", first.offset + kPieceLengthOffset, u16(10), Status::kBadRecordPiece},
      {"half a slot", first.offset + kPieceLengthOffset, u16(25), Status::kBadRecordPiece},
      {"piece past the end", first.offset + kPieceLengthOffset, u16(65482),
       Status::kBadRecordPiece},
      {"another id", first.offset + kPieceIdOffset, u32(7), Status::kBadRecordPiece},
      {"link to itself", second_link, u32(second.offset), Status::kBadRecordPiece},
      {"link back", second_link, u32(first.offset), Status::kBadRecordPiece},
      {"link to a record", first_link, u32(other_record), Status::kBadRecordPiece},
      {"link past the end", first_link, u32(0xFFFFFFF0), Status::kBeyondEnd},
      {"block past the end", first.SlotOffset(0) + kSlotValueOffset, u32(0xFFFFFFFE),
       Status::kShortRecordRead},
      {"short length past the end", *sound.Number(FieldTag::kName) + 2, u16(0xFFFF),
       Status::kShortRecordRead},
      {"long length that wraps", *sound.Number(kLongBlobTag) + 2, u32(0xFFFFFFFF),
       Status::kShortRecordRead},
      {"huge Unicode size", *sound.Number(FieldTag::kWideName) + 4, u32(0xFFFFFFFE),
       ToStatus(PlatformStatus::kBadText)},
  };
  const auto read_everything = [&]() -> Status {
    KO_ASSIGN_OR_RETURN(const RecordCursor record, OpenRecord(post_office_, target));
    KO_ASSIGN_OR_RETURN(const std::vector<FieldEntry> entries, record.Entries());
    for (const FieldEntry& entry : entries) KO_RETURN_IF_ERROR(record.DataSize(entry));
    return Status::kOk;
  };
  ASSERT_OK(read_everything());
  {
    // An entry beyond a broken link is not there; a scan past it is still told of the damage.
    const StoreChange abandoned = BeginChange();
    ASSERT_OK(WriteFileBytes(file(), first_link, u32(first.offset)));
    ASSERT_OK_AND_ASSIGN(const RecordCursor broken, OpenRecord(post_office_, target));
    EXPECT_THAT(broken.Entry({FieldTag::kHolder, first.end_index() + 1}),
                FailsWith(Status::kFieldAbsent));
    EXPECT_THAT(broken.Entries(), FailsWith(Status::kBadRecordPiece));
  }
  for (const auto& hostile : cases) {
    const StoreChange abandoned = BeginChange();
    ASSERT_OK(WriteFileBytes(file(), hostile.offset, hostile.bytes));
    EXPECT_EQ(read_everything(), hostile.expected) << hostile.damage;
  }
}

}  // namespace
}  // namespace ko::test
