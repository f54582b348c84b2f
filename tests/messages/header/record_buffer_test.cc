/*
 * Checks a RecordBuffer without a message store: how its fields are laid out, turned into bytes
 * and parsed again, and what changes do to them. SmallRecord supplies a laid-out record of 69
 * bytes with known offsets, which several tests damage or change. Fields are named by id rather
 * than by position. A change that is refused has to leave the bytes as they were, and one that
 * succeeds gives the record a new revision.
 */
#include "messages/header/record_buffer.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "messages/header/item_entry.h"
#include "messages/header/stored_header.h"
#include "support/status_matchers.h"

namespace ko::test {
namespace {

using testing::ElementsAre;

// Takes the id without looking at the result, so the record must have room. A field such as a
// marker can go without text.
FieldId Put(RecordBuffer& record, FieldType type, std::string_view text = {}) {
  return *record.AppendField(type, TextData(type, text));
}

// The views point into the record's own data, so they are good only while its fields stay
// unchanged.
std::vector<std::string_view> TextsOf(FieldSpan fields) {
  std::vector<std::string_view> texts;
  for (const TaggedField& field : fields) texts.push_back(field.Text());
  return texts;
}

// One item entry at 32, the subject at 52, the sender at 57 and a recipient at 63.
RecordBuffer SmallRecord() {
  RecordBuffer record({.recipient_count = 1,
                       .unique_id = 0x0A0B0C0D,
                       .date = 0x7E0C1A,
                       .time = 0x0D1605,
                       .item_count = 1,
                       .item_entry_count = 1,
                       .last_item_file_number = 1});
  // The item has 0x100 bytes from offset 57, right behind the header part, which ends in front of
  // the sender.
  const ItemEntry entry{0, ItemClass::kFile, 1, 2, 3, 0x100, 57};
  EXPECT_OK(record.AppendField(FieldType::kItemEntry, entry.Data()));
  Put(record, FieldType::kSubject, "Hi");
  Put(record, FieldType::kSender, "Ann");
  Put(record, FieldType::kTo, "Bob");
  // Layout comes last, because it depends on the fields: the recipient block starts at 57 + 0x100
  // = 0x139, and the total is 69 + 0x100 = 0x145.
  EXPECT_OK(LayOutRecord(record, 0x100));
  return record;
}

// Numbers are stored low byte first, so the unique id 0x0A0B0C0D begins with 0x0D. A field is its
// type, the length of its data and the data; for a text the length includes the closing zero,
// hence 4 for Bob.
TEST(HeaderRecordTest, IsStoredAsDocumented) {
  // clang-format off
  const Bytes stored = {
      0x45, 1, 0, 0,  0x39, 1, 0, 0,  57, 0,  'M', 0,  1, 0,  0x0D, 0x0C, 0x0B, 0x0A,
      0x1A, 0x0C, 0x7E, 0,  0x05, 0x16, 0x0D, 0,  1, 0,  1, 0,  1, 0,
      6, 18,  0, 0,  3, 0,  1, 0,  2, 0,  3, 0,  0, 1, 0, 0,  57, 0, 0, 0,
      5, 3, 'H', 'i', 0,
      1, 4, 'A', 'n', 'n', 0,
      3, 4, 'B', 'o', 'b', 0};
  // clang-format on
  EXPECT_EQ(SmallRecord().Serialize(), stored);
  ASSERT_OK_AND_ASSIGN(const RecordBuffer parsed, ParseRecord(stored));
  EXPECT_EQ(parsed.Serialize(), stored);
}

// Each case changes a single byte of a sound record. With 0x11 at offset 1 the total is 0x1145, or
// 4421; less the block's start at 313, that leaves a recipient block of 4108 bytes, over 4096 even
// without the header part. With 5 at offset 64 the last field would end at 70, one byte past the
// record.
TEST(HeaderRecordTest, RefusesWhatNoSoundHeaderHolds) {
  const struct {
    const char* fault;
    size_t offset;
    uint8_t value;
  } cases[] = {
      {"unknown signature", 10, 'X'},
      {"header part shorter than the fixed part", 8, 31},
      {"header part ends inside a field", 8, 56},
      {"block ends before it starts", 1, 0},
      {"record over 4096 bytes", 1, 0x11},
      {"more item entries counted than there are", 28, 2},
      {"type 0", 52, 0},
      {"type above 127", 63, 128},
      {"length above 127", 64, 0xFE},
      {"field runs past the end", 64, 5},
      {"short enclosure entry", 52, 19},
      {"short hidden item entry", 63, 55},
  };
  for (const auto& damage : cases) {
    // A new record for each case keeps the damage from adding up.
    Bytes bytes = SmallRecord().Serialize();
    bytes[damage.offset] = damage.value;
    EXPECT_THAT(ParseRecord(bytes), FailsWith(ApiError::kBadHeader)) << damage.fault;
  }
}

// A header's blocks are parsed one after the other into the same record, so a block that fails
// must leave the record as the blocks before it made it.
TEST(HeaderRecordTest, ABlockThatFailsToParseAddsNothing) {
  RecordBuffer record = SmallRecord();
  const Bytes before = record.Serialize();
  const uint64_t revision = record.revision();
  const auto text = static_cast<uint8_t>(FieldType::kText1);
  // The first field is whole, while the second announces 4 bytes and has 1. The whole one must not
  // stay behind either.
  EXPECT_EQ(record.ParseFields(Bytes{text, 2, 'A', 0, text, 4, 'B'}), ApiError::kBadHeader);
  EXPECT_EQ(record.Serialize(), before);
  EXPECT_EQ(record.Length(), before.size());
  EXPECT_EQ(record.revision(), revision);
}

TEST(HeaderRecordTest, OnlyAnEnclosedHeaderMayPutItsBlockAnywhere) {
  RecordBuffer record = SmallRecord();
  // The block length, 325 - 313 = 12, is taken before the offset is set to 0.
  record.fixed().total_length = record.fixed().RecipientBlockLength();
  record.fixed().recipient_block_offset = 0;
  EXPECT_EQ(CheckStorable(record), ApiError::kBadHeader);
  record.fixed().signature = HeaderSignature::kEnclosed;
  EXPECT_OK(CheckStorable(record));
}

TEST(HeaderRecordTest, CannotBeLaidOutWithoutASenderOrBeyond32Bits) {
  RecordBuffer record = SmallRecord();
  // The limit is exact: record and items may reach UINT32_MAX together, and one byte more is
  // refused, so the 32-bit total cannot wrap.
  EXPECT_OK(LayOutRecord(record, UINT32_MAX - record.Length()));
  EXPECT_EQ(LayOutRecord(record, UINT32_MAX - record.Length() + 1), ApiError::kShortWrite);
  // The recipient block starts at the sender, so without one there is no place to split the
  // record.
  record.DeleteFields(FieldType::kSender);
  EXPECT_EQ(LayOutRecord(record, 0), ApiError::kBadHeader);
}

TEST(HeaderRecordTest, AChangeThatDoesNotFitLeavesTheOldValue) {
  RecordBuffer record = SmallRecord();
  // Each field takes 3 bytes, for its type, its length and one of data, so the loop ends with
  // fewer than 3 to spare.
  while (record.AppendField(FieldType::kCc, "x").ok()) {
  }
  EXPECT_LT(record.Length(), kMaxHeaderSize);
  const Bytes full = record.Serialize();
  const FieldId subject = record.FindFieldId(FieldType::kSubject);

  // The new text needs at least 3 bytes more than the stored Hi and its zero, which is more than
  // is left. The 128 characters are refused for their own length, since a field holds at most 127
  // bytes.
  EXPECT_EQ(record.ReplaceFields(subject, FieldType::kSubject, "Longer"), ApiError::kHeaderFull);
  EXPECT_EQ(record.SetData(subject, "Longer"), ApiError::kHeaderFull);
  EXPECT_EQ(record.SetData(subject, std::string(128, 'x')), ApiError::kTextTooLong);
  EXPECT_EQ(record.Serialize(), full);

  // The room of the old value counts.
  EXPECT_OK(record.ReplaceFields(subject, FieldType::kSubject, "Bye"));
  EXPECT_EQ(record.fields()[1].Text(), "Bye");
}

// Bob's group runs over both locations, the marker between them and the comment, up to Cat. The
// text field ends Cat's group at once, so the comment behind it belongs to neither of them.
TEST(HeaderRecordTest, AGroupPassesMarkersAndEndsAtAnyOtherField) {
  RecordBuffer record;
  const FieldId bob = Put(record, FieldType::kTo, "Bob");
  Put(record, FieldType::kLocation, "North");
  Put(record, FieldType::kPendingMarker);
  Put(record, FieldType::kLocation, "Hub");
  Put(record, FieldType::kComment, "Boss");
  const FieldId cat = Put(record, FieldType::kCc, "Cat");
  const FieldId item = Put(record, FieldType::kText1, "Item");
  Put(record, FieldType::kComment, "Stray");

  EXPECT_EQ(record.FindInGroup(FieldType::kComment, bob)->Text(), "Boss");
  EXPECT_EQ(record.FindInGroup(FieldType::kComment, cat), nullptr);
  EXPECT_EQ(record.SkipGroup(cat), item);
  // The id returned is that of the field behind the deleted group, from which a caller can go on.
  EXPECT_EQ(record.DeleteGroup(bob), cat);
  EXPECT_THAT(TextsOf(record.fields()), ElementsAre("Cat", "Item", "Stray"));
  EXPECT_EQ(record.Length(), record.Serialize().size());
}

// Whatever a value was built from is named by the revision, also across copies.
TEST(HeaderRecordTest, EveryChangeOfTheFieldsIsARevisionThatNoFieldsHadBefore) {
  const RecordBuffer original = SmallRecord();
  const FieldId subject = original.FindFieldId(FieldType::kSubject);
  const FieldId bob = original.FindFieldId(FieldType::kTo);
  const struct {
    const char* change;
    std::function<void(RecordBuffer&)> make;
  } changes[] = {
      {"insert",
       [&](RecordBuffer& r) { EXPECT_OK(r.InsertFieldAt(subject, FieldType::kText1, "")); }},
      {"append", [](RecordBuffer& r) { EXPECT_OK(r.AppendField(FieldType::kText1, "")); }},
      {"set data", [&](RecordBuffer& r) { EXPECT_OK(r.SetData(subject, "Bye")); }},
      {"replace",
       [](RecordBuffer& r) { EXPECT_OK(r.ReplaceFields(kNoField, FieldType::kSubject, "Bye")); }},
      {"retype", [&](RecordBuffer& r) { r.SetType(bob, FieldType::kCc); }},
      {"delete", [&](RecordBuffer& r) { r.DeleteFieldAt(bob); }},
      {"delete a type", [](RecordBuffer& r) { r.DeleteFields(FieldType::kTo); }},
      {"delete a group", [&](RecordBuffer& r) { r.DeleteGroup(bob); }},
      {"parse more",
       [](RecordBuffer& r) {
         EXPECT_OK(r.ParseFields(Bytes{static_cast<uint8_t>(FieldType::kText1), 0}));
       }},
  };
  std::set<uint64_t> seen = {original.revision()};
  for (const auto& [change, make] : changes) {
    // The nine copies start from the same revision. If each merely counted on from it, they would
    // arrive at the same next number and the second insert into the set would fail.
    RecordBuffer copy = original;
    EXPECT_EQ(copy.revision(), original.revision()) << change;
    make(copy);
    EXPECT_TRUE(seen.insert(copy.revision()).second) << change;
  }
}

}  // namespace
}  // namespace ko::test
