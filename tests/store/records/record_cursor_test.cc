#include <array>
#include <string>

#include "store/indexes/index_maintenance.h"
#include "store/indexes/index_search.h"
#include "store/pages/logical_space.h"
#include "store/pages/piece_layout.h"
#include "store/records/containers.h"
#include "store/records/record_calls.h"
#include "store/records/record_piece.h"
#include "support/record_fixture.h"
#include "support/store_checker.h"

namespace ko::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::string_literals;

using RecordCursorTest = RecordTest;

TEST_F(RecordCursorTest, TellsAbsentFromEmpty) {
  const RecordCursor record =
      Open(AddEntry({{FieldTag::kName, "Doe\0Jane"s}, {FieldTag::kComments, FieldData::Empty()}}));

  EXPECT_THAT(record.Text(FieldTag::kName), IsOkAndHolds("Doe\0Jane"s));
  EXPECT_THAT(IfPresent(record.Text(FieldTag::kComments)), IsOkAndHolds(std::optional(""s)));
  EXPECT_THAT(IfPresent(record.Text(FieldTag::kAddressText)), IsOkAndHolds(std::nullopt));
  EXPECT_THAT(record.NumberOr(FieldTag::kMailbox, 7), IsOkAndHolds(7U));

  Bytes buffer = {9, 9};
  EXPECT_THAT(record.ReadData(FieldTag::kComments, buffer), IsOkAndHolds(0U));
  EXPECT_THAT(buffer, ElementsAre(0, 9));
  EXPECT_THAT(record.ReadData(FieldTag::kName, buffer), IsOkAndHolds(2U));
  EXPECT_THAT(buffer, ElementsAre('D', 'o'));
}

TEST_F(RecordCursorTest, TextIsStoredInTheStoreCodePageAndBytesAreLeftAlone) {
  post_office_.text_settings().session_code_page = kCodePageAnsiLatin1;
  const RecordReference entry = AddEntry({{FieldTag::kName, "Ren\xE9"},
                                          {FieldTag::kPassword, Bytes{0xE9}},
                                          {FieldTag::kWideName, u"\u0416uk"}});
  EXPECT_THAT(GetRecordText(post_office_, entry, FieldTag::kName), IsOkAndHolds("Ren\xE9"));

  ASSERT_OK_AND_ASSIGN(const RecordCursor stored, OpenRecord(store_.OpenHandle(), entry));
  EXPECT_THAT(stored.Text(FieldTag::kName), IsOkAndHolds("Ren\x82"));
  EXPECT_THAT(stored.Data(FieldTag::kPassword), IsOkAndHolds(Bytes{0xE9}));
  EXPECT_THAT(stored.UnicodeText(FieldTag::kWideName), IsOkAndHolds(u"\u0416uk"s));
  EXPECT_THAT(stored.DataSize(FieldTag::kWideName), IsOkAndHolds(8U));

  // Where conversion changes the size, the caller's counts, and a cut splits no character.
  post_office_.text_settings().session_code_page = kCodePageUtf16;
  Bytes buffer(3);
  EXPECT_THAT(Open(entry).DataSize(FieldTag::kName), IsOkAndHolds(10U));
  EXPECT_THAT(ReadRecordData(post_office_, entry, FieldTag::kName, buffer), IsOkAndHolds(2U));
}

TEST_F(RecordCursorTest, RequestListsAnswerEveryRequest) {
  const RecordReference entry = AddEntry({{FieldTag::kParent, 5}, {FieldTag::kName, "Ann"}});
  std::array<FieldRequest, 4> requests = {
      {{FieldTag::kMailbox}, {FieldTag::kName}, {FieldTag::kParent}, {FieldTag::kTarget, 0}}};

  EXPECT_EQ(ReadFields(post_office_, entry, requests), Status::kSomeRequestsFailed);
  EXPECT_EQ(requests[0].status, Status::kFieldAbsent);
  EXPECT_EQ(requests[1].index, 1U);
  EXPECT_EQ(requests[2].value, 5U);
  EXPECT_EQ(requests[3].status, Status::kTagMismatch);
  EXPECT_EQ(requests[3].tag, FieldTag::kParent);
  EXPECT_EQ(ReadFields(post_office_, entry, std::span(requests).first(1)), Status::kFieldAbsent);

  const auto present = std::span(requests).subspan(1, 2);
  std::array<uint32_t, 2> sizes{};
  EXPECT_OK(GetFieldSizes(post_office_, entry, present, sizes));
  EXPECT_THAT(sizes, ElementsAre(4, 4));
  Bytes name(4);
  Bytes parent(4);
  const std::array<MutableByteView, 2> buffers = {name, parent};
  EXPECT_OK(ReadRecordDataList(post_office_, entry, present, buffers));
  EXPECT_THAT(name, ElementsAre('A', 'n', 'n', 0));
  EXPECT_EQ(LoadU32(parent), 5U);
}

TEST_F(RecordCursorTest, WalksPassOverEmptiedSlots) {
  const StoreChange change = BeginChange();
  const RecordReference entry = AddEntry({{FieldTag::kHolder, 1},
                                          {FieldTag::kHolder, 2},
                                          {FieldTag::kParent, 3},
                                          {FieldTag::kHolder, 4}});
  FieldRequest second{FieldTag::kHolder, 1};
  ASSERT_OK(DeleteFields(post_office_, entry, {&second, 1}));

  const auto walk = [&](FieldWalk which) {
    std::vector<uint32_t> values;
    FieldRequest request{FieldTag::kHolder};
    Bytes value(4);
    while (ReadNextRecordData(post_office_, entry, request, which, value).ok()) {
      values.push_back(LoadU32(value));
    }
    EXPECT_EQ(ReadField(post_office_, entry, request, which), Status::kFieldAbsent);
    return values;
  };
  EXPECT_THAT(walk(FieldWalk::kSameTag), ElementsAre(1, 4));
  EXPECT_THAT(walk(FieldWalk::kEveryTag), ElementsAre(1, 3, 4));

  ASSERT_OK(Open(entry).WriteEntry({FieldTag::kFormerHolder, 0, 1}));
  EXPECT_THAT(CountHolders(post_office_, entry), IsOkAndHolds(1U));
}

// A cursor keeps what it read of the record's first piece. Another cursor that makes the record
// grow puts a link into that piece, in a page that the file holds already, and the first must go by
// it.
TEST_F(RecordCursorTest, CursorFollowsARecordThatAnotherCursorMadeGrow) {
  StoreChange change = BeginChange();
  const RecordReference entry =
      AddEntry({{FieldTag::kParent, 1}, {FieldTag::kHolder, 2}}, {.slots = 2});
  RecordCursor first = Open(entry);
  EXPECT_THAT(first.Number(FieldTag::kHolder), IsOkAndHolds(2U));

  RecordCursor second = Open(entry);
  ASSERT_OK(second.Append(FieldTag::kHolder, 3));
  EXPECT_THAT(first.Numbers(FieldTag::kHolder), IsOkAndHolds(ElementsAre(2, 3)));
  ASSERT_OK(first.Append(FieldTag::kHolder, 4));
  ASSERT_OK(first.Set(FieldTag::kParent, 5));
  ASSERT_OK(change.Commit());

  EXPECT_THAT(Open(entry).Entries(),
              IsOkAndHolds(ElementsAre(
                  FieldEntry{FieldTag::kParent, 0, 5}, FieldEntry{FieldTag::kHolder, 1, 2},
                  FieldEntry{FieldTag::kHolder, 2, 3}, FieldEntry{FieldTag::kHolder, 3, 4})));
  EXPECT_THAT(CheckStoreFile(post_office_, kDirectoryFile), IsEmpty());
}

TEST_F(RecordCursorTest, RefusedChangesLeaveTheRecordAndTheBracketAlone) {
  RecordCursor record = Open(AddEntry({{FieldTag::kParent, 5}}));
  EXPECT_EQ(record.Set(FieldTag::kParent, 6), Status::kNotLocked);
  EXPECT_EQ(record.Delete(), Status::kNotLocked);
  EXPECT_THAT(CreateRecord(post_office_, kDirectoryFile, RecordType::kLink),
              FailsWith(Status::kNotLocked));

  StoreChange change = BeginChange();
  const RecordReference kept = AddEntry();
  EXPECT_EQ(record.Set(FieldTag::kRecordId, 1), Status::kBadArgument);
  EXPECT_EQ(record.Set({FieldTag::kTarget, 0}, 1), Status::kTagMismatch);
  EXPECT_EQ(record.Set(FieldTag::kIndexListOffset, 1), Status::kWrongFieldKind);
  EXPECT_EQ(record.Set(FieldTag::kName, 1), Status::kWrongFieldKind);
  EXPECT_EQ(record.Set(FieldTag{18}, 1), Status::kUnknownTag);
  EXPECT_EQ(record.Remove(FieldTag::kName), Status::kFieldAbsent);
  EXPECT_EQ(record.SetAll({{FieldTag::kParent, 6}, {FieldTag::kName, "Ann"}, {FieldTag{18}, 1}}),
            Status::kSomeRequestsFailed);
  EXPECT_EQ(SetFieldsAndCommit(post_office_, record.reference(), {{FieldTag::kTarget, 1}}),
            Status::kFieldAbsent);
  EXPECT_EQ(SetRecordValue(post_office_, {kDirectoryFile, 999}, FieldTag::kParent, 1),
            Status::kRecordUnusable);
  ASSERT_OK(change.Commit());

  EXPECT_THAT(record.Entries(), IsOkAndHolds(ElementsAre(FieldEntry{FieldTag::kParent, 0, 5})));
  EXPECT_OK(OpenRecord(store_.OpenHandle(), kept));
}

TEST_F(RecordCursorTest, DeletedRecordCanOnlyBeRead) {
  StoreChange change = BeginChange();
  const RecordReference entry = AddEntry({{FieldTag::kParent, 5}});
  RecordCursor opened_before = Open(entry);
  ASSERT_OK(DeleteRecord(post_office_, entry));

  EXPECT_EQ(opened_before.Set(FieldTag::kParent, 6), Status::kRecordDeleted);
  EXPECT_EQ(SetRecordUserFlags(post_office_, entry, 0x100), Status::kRecordDeleted);
  EXPECT_OK(DeleteRecord(post_office_, entry));
  EXPECT_OK(CommitRecord(post_office_, entry));
  EXPECT_THAT(GetRecordValue(post_office_, entry, FieldTag::kParent), IsOkAndHolds(5U));

  ASSERT_OK_AND_ASSIGN(auto unborn, CreateRecord(post_office_, kDirectoryFile, RecordType::kLink));
  EXPECT_OK(unborn.SetUserFlags(0xFFFFFFFF));
  EXPECT_EQ(unborn.flags(), kRecordUserFlags | kRecordNewFlag);
  EXPECT_OK(unborn.Delete());
  EXPECT_OK(unborn.Commit());
  ASSERT_OK(change.Commit());
  EXPECT_THAT(CheckStoreFile(post_office_, kDirectoryFile), IsEmpty());
}

TEST_F(RecordCursorTest, DeletingADeletedRecordTakesTheKeysThatItKept) {
  ASSERT_OK(CreateKeyDefinition(post_office_, {kDirectoryFile, kEntriesByMailbox},
                                {.name = "Mailbox",
                                 .record_types = {RecordType::kDirectoryEntry},
                                 .parts = {KeyPartDescription::Number(FieldTag::kMailbox)}}));
  StoreChange change = BeginChange();
  const RecordReference entry = AddEntry({{FieldTag::kMailbox, 7}});
  const auto found = [&] {
    return FindFirstRecord(post_office_, {kDirectoryFile, kEntriesByMailbox}, KeyStartsWith({7}));
  };
  ASSERT_THAT(found(), IsOkAndHolds(entry));

  // Marked deleted with its keys still in place, as another client's torn commit can leave it.
  const RecordCursor record = Open(entry);
  std::array<uint8_t, sizeof(uint32_t)> flags{};
  StoreU32(flags, 0, record.flags() | kRecordDeletedFlag);
  StoreFile& file = record.file();
  ASSERT_OK(WriteFileBytes(file, record.offset() + kPieceFlagsOffset, flags));
  ASSERT_OK(SealPiece(file, RequireStep(ReadPiece(file, record.offset()))));

  EXPECT_OK(DeleteRecord(post_office_, entry));
  EXPECT_THAT(found(), IsOkAndHolds(std::nullopt));
  EXPECT_OK(DeleteRecord(post_office_, entry));
  ASSERT_OK(change.Commit());
  EXPECT_THAT(CheckStoreFile(post_office_, kDirectoryFile), IsEmpty());
}

TEST_F(RecordCursorTest, UncommittedRecordsOutlastTheLocationCache) {
  PostOfficeHandle& post_office = store_.OpenHandle({.location_entries = 2});
  ASSERT_OK_AND_ASSIGN(auto change, StoreChange::Begin(post_office, kDirectoryFile));
  std::vector<RecordReference> records;
  for (int i = 0; i < 10; ++i) {
    records.push_back(CreateRecord(post_office, kDirectoryFile, RecordType::kLink)->reference());
  }
  for (const RecordReference record : records) EXPECT_OK(CommitRecord(post_office, record));
}

TEST_F(RecordCursorTest, TagsAreBuiltInOrDefinedInTheDictionary) {
  int built_in = 0;
  for (uint16_t tag = 0; tag <= 492; ++tag) {
    built_in += GetAttributeDefinition(post_office_, FieldTag{tag}).ok() ? 1 : 0;
  }
  EXPECT_EQ(built_in, 206);

  DefineField(post_office_, FieldTag{18},
              {AttributeKind::kCustomText, AttributeDefinition::kBlockFlag});
  const std::array tags = {FieldTag::kWideName, FieldTag{18}};
  EXPECT_THAT(GetAttributeTypes(post_office_, tags),
              IsOkAndHolds(ElementsAre(AttributeKind::kUnicode, AttributeKind::kCustomText)));
  EXPECT_EQ(post_office_.open_files().Find(kDictionaryFile), nullptr);

  ASSERT_OK(OpenStoreFile(post_office_, kDictionaryFile));
  AddRecord(post_office_, kDictionaryFile, RecordType::kFieldDefinition,
            {{FieldTag::kPartTag, 19}});
  EXPECT_THAT(GetAttributeDefinition(post_office_, FieldTag{19}), FailsWith(Status::kUnknownTag));
}

}  // namespace
}  // namespace ko::test
