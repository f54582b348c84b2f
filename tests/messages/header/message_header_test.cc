/*
 * Stores message headers in a post office and checks what a header read back from there shows, to
 * whom, and what may be changed in it. Store lays out a record, creates the message and writes
 * header part, item bytes and recipient block; Header then names that message by number and unique
 * id for the recipient list, the attribute functions or the record itself. Injected faults count
 * or break the file reads on the way. Tests that mark a recipient read the message again through a
 * new header, because the first one keeps its record in memory.
 */
#include "messages/header/message_header.h"

#include <string>
#include <utility>
#include <vector>

#include "core/streams/blob_stream.h"
#include "ko/message_attributes.h"
#include "messages/header/header_attributes.h"
#include "messages/header/item_entry.h"
#include "messages/header/typed_field_list.h"
#include "messages/recipients/recipient_entry_list.h"
#include "postoffice/bodies/message_records.h"
#include "store/records/store_change.h"
#include "support/child_process.h"
#include "support/require_step.h"
#include "support/session_fixture.h"

namespace ko::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using enum FieldType;

using TextFields = std::vector<std::pair<FieldType, std::string>>;

// The order of the pairs matters: a location or a comment belongs to the recipient in front of it,
// and the recipient block starts at the sender.
RecordBuffer RecordOfTexts(const TextFields& fields) {
  RecordBuffer record;
  for (const auto& field : fields) {
    RequireStep(record.AppendField(field.first, TextData(field.first, field.second)));
  }
  return record;
}

// The list shares ownership of the header, so a caller may pass a temporary one and keep only the
// list.
std::unique_ptr<RecipientEntryList> EntriesOf(std::shared_ptr<MessageHeader> header,
                                              uint32_t mask = KO_RECIPIENTS_ALL) {
  return RequireStep(RecipientEntryList::Open(std::move(header), TypeSet(mask)));
}

// As "3 Bob Jones".
std::vector<std::string> TypesAndNames(std::shared_ptr<MessageHeader> header) {
  const auto list = EntriesOf(std::move(header));
  std::vector<std::string> entries;
  // The walk moves the list itself, so the number and the text are those of the current entry; kOk
  // lets it go on to the next.
  RequireStep(list->ForEachItem([&] {
    const uint32_t type = CodeOfTypeSet(RequireStep(list->GetNumber(KO_ATTR_ENTRY_TYPE)));
    entries.push_back(std::to_string(type) + " " + RequireStep(list->DisplayText()));
    return ApiError::kOk;
  }));
  return entries;
}

// Match leaves the list on the entry it finds, and SetAttribute then works on that entry. The
// error is returned rather than checked, because several tests expect the change to be refused.
ApiError Retype(RecipientEntryList& list, const std::string& name, uint32_t kind) {
  EXPECT_THAT(list.Match(KO_ATTR_NAME, name, KO_MATCH_EXACT), IsOkAndHolds(Not(kNoItem)));
  return list.SetAttribute(KO_ATTR_ENTRY_TYPE, kind);
}

class StoredHeaderTest : public SessionTest {
 protected:
  // Stores the record as it stands, with `data_size` bytes of items, under a new unique id or this.
  MessageTextCursor Store(RecordBuffer record, uint32_t data_size = 0, uint32_t unique_id = 0) {
    // The lengths in the fixed part are settled first, because the message record takes its text
    // length from them.
    RequireStep(LayOutRecord(record, data_size));
    BlobStream text(*ann_);
    // The cursor belongs to the stream, so the number that CreateMessageRecord puts into it also
    // serves the seek and the writes below.
    MessageTextCursor& cursor = text.TextCursor();
    cursor = {.text_length = record.fixed().total_length, .text_kind = 1};
    FieldList fields = {{FieldTag::kHolder, ann_entry_.id}};
    // Zero leaves the id to CreateMessageRecord; a given id lets two texts stand for one message.
    if (unique_id != 0) fields.push_back({FieldTag::kMessageUniqueId, unique_id});
    RequireStep(CreateMessageRecord(ann_->GetPostOffice(), cursor, fields));
    // The id is known only once the message record exists, and it has to be in the fixed part
    // before that is written.
    record.fixed().unique_id = cursor.unique_id;
    RequireStep(text.Seek(cursor.number, 0, SeekOrigin::kStart));
    RequireStep(text.BeginAccess());
    RequireStep(StoreHeaderPart(record, text));
    // The item bytes lie between the two parts of the header, so a large data_size moves the
    // recipient block far behind the header part.
    if (data_size > 0) RequireStep(text.Write(Bytes(data_size)).error);
    RequireStep(StoreRecipientBlock(record, text));
    RequireStep(text.EndAccess());
    return cursor;
  }
  MessageTextCursor Store(const TextFields& fields, uint32_t data_size = 0,
                          uint32_t unique_id = 0) {
    return Store(RecordOfTexts(fields), data_size, unique_id);
  }

  // The unique id goes along with the number, so that a number now used by another message is
  // noticed.
  static std::shared_ptr<MessageHeader> Header(Session& session, const MessageTextCursor& text) {
    return std::make_shared<MessageHeader>(MessageSource(session, text.number, text.unique_id));
  }

  // Members are initialised in this order, so Ann has her entry before her session is opened.
  TestEntry ann_entry_ = office_.AddUser("Smith, Ann");
  TestEntry bob_entry_ = office_.AddUser("Jones, Bob");
  std::unique_ptr<Session> ann_ = OpenAs("Ann Smith");
};

// Ann, who sent the message, sees both blind recipients as type 17. North sees only Dan, because
// it is one of Dan's locations. Bob sees only himself, and as an ordinary recipient of type 3.
TEST_F(StoredHeaderTest, EachReaderSeesOnlyTheBlindRecipientsThatAreHisConcern) {
  office_.AddMailboxOwner(EntryKind::kPostOffice, "North", "Relay99");
  const auto text = Store({{kSender, "Ann Smith"},
                           {kBlind, "Bob Jones"},
                           {kBlind, "Dan Far"},
                           {kLocation, "Outpost"},
                           {kLocation, "North"},
                           {kComment, "Danny"}});

  EXPECT_THAT(TypesAndNames(Header(*ann_, text)),
              ElementsAre("17 Bob Jones", "17 Dan Far (Danny) at Outpost"));
  EXPECT_THAT(TypesAndNames(Header(*OpenAs("North", "Relay99"), text)),
              ElementsAre("17 Dan Far (Danny) at Outpost"));

  const auto bob = OpenAs("Bob Jones");
  const auto header = Header(*bob, text);
  EXPECT_THAT(TypesAndNames(header), ElementsAre("3 Bob Jones"));
  // The list could hide names that the record still holds, so the bytes are searched too. What is
  // hidden leaves no text behind, yet the record keeps its stored length.
  const Bytes seen = RequireStep(header->Record())->Serialize();
  EXPECT_EQ(seen.size(), text.text_length);
  for (const char* secret : {"Dan", "Outpost", "North"}) {
    EXPECT_THAT(std::string(AsText(seen)), Not(HasSubstr(secret)));
  }
}

// The 2000 item bytes part the author and subject, in the header part, from the sender and the
// recipient behind them. Four attributes must come from a single read of the message file; the
// recipients are still available when a list asks for them later.
TEST_F(StoredHeaderTest, AListingReadsOnePageAndLeavesTheRecipientsOnFile) {
  const auto text = Store(
      {{kAuthor, "Ann Smith"}, {kSubject, "Hi"}, {kSender, "Ann Smith"}, {kTo, "Bob Jones"}}, 2000);
  const auto header = Header(*ann_, text);
  // Only the reads of the listing are to be counted, not those made while the message was stored.
  faults_.Reset();
  for (const AttributeId id : {KO_ATTR_SENDER, KO_ATTR_SUBJECT, KO_ATTR_PRIORITY, KO_ATTR_DATE}) {
    EXPECT_OK(GetHeaderAttribute(*header, id, RequireStep(FindSenderEntry(*header, id))));
  }
  EXPECT_EQ(faults_.Count(FileOperation::kRead, "qvpoms"), 1);
  EXPECT_THAT(TypesAndNames(header), ElementsAre("3 Bob Jones"));
}

TEST_F(StoredHeaderTest, AFailedReadIsNeverTakenForALoadedHeader) {
  const auto header = Header(*ann_, Store({{kSender, "Ann Smith"}, {kTo, "Bob Jones"}}, 2000));
  SkipFinalCheck();
  // The first read succeeds and each later one fails, so loading breaks off part way. The three
  // calls share one header: what a failed attempt left in it must not satisfy the next call.
  faults_.Inject({.operation = FileOperation::kRead, .file = "qvpoms", .at = 2, .times = kLasting});
  EXPECT_FALSE(header->FixedPart().ok());
  EXPECT_FALSE(GetHeaderAttribute(*header, KO_ATTR_DATE, kNoField).ok());
  EXPECT_FALSE(RecipientEntryList::Open(header, kTo).ok());
}

// First only the unique id is one too high, then the number is as well. Both must end in an error
// instead of a record.
TEST_F(StoredHeaderTest, ANumberThatHasGoneToAnotherMessageIsABadHeader) {
  MessageTextCursor text = Store({{kSender, "Ann Smith"}});
  ++text.unique_id;
  EXPECT_THAT(Header(*ann_, text)->Record(), FailsWith(ApiError::kBadHeader));
  ++text.number;
  EXPECT_THAT(Header(*ann_, text)->Record(), FailsWith(ApiError::kBadHeader));
}

// Two texts with one unique id stand for the same message, and the recipient's name tells which of
// them was read.
TEST_F(StoredHeaderTest, ATextInAnotherFormLeadsToTheFormThatCanBeRead) {
  const auto foreign = Store({{kSender, "Ann Smith"}, {kTo, "Foreign"}});
  const auto readable = Store({{kSender, "Ann Smith"}, {kTo, "Readable"}}, 0, foreign.unique_id);
  // Store writes kind 1, so the kind is changed in the message record afterwards.
  office_.SetField({kMessageIndexFile, foreign.record}, FieldTag::kTextKind, 2U);
  const auto bob = OpenAs("Bob Jones");
  const auto header = Header(*bob, foreign);
  EXPECT_THAT(header->Record(), FailsWith(ApiError::kMessageMoved));

  PostOfficeHandle& store = bob->GetPostOfficeHandle();
  // Though its text cannot be read, the message itself can still be found, which gives the post
  // office and unique id for the dependent record.
  const MessageFacts facts = RequireStep(header->source()->FindMessage());
  StoreChange change = RequireStep(StoreChange::Begin(store, kMessageIndexFile));
  // This record ties the message to kind 1 and to the number of the readable text. It is committed
  // before the change that encloses it.
  RecordCursor form = RequireStep(CreateRecord(store, kMessageIndexFile, RecordType::kDependent,
                                               {{FieldTag::kUniqueId, facts.origin_post_office},
                                                {FieldTag::kMessageUniqueId, facts.unique_id},
                                                {FieldTag::kDependentKey, 1U},
                                                {FieldTag::kTextKind, 1U},
                                                {FieldTag::kMessageNumber, readable.number}}));
  RequireStep(form.Commit());
  RequireStep(change.Commit());
  EXPECT_THAT(TypesAndNames(Header(*bob, foreign)), ElementsAre("3 Readable"));
}

// With the preference set, the hidden entry and its title appear under the ordinary item types and
// count as one item. ReadAsSeen then gives another record for the same header, whose count must
// again be 1 and not 2.
TEST_F(StoredHeaderTest, HiddenItemsAreCountedOnceForASessionThatShowsThem) {
  RecordBuffer record = RecordOfTexts({{kHiddenItemTitle, "Form"}, {kSender, "Ann Smith"}});
  // Inserting at the id of the first field puts the entry in front of its title.
  RequireStep(record.InsertFieldAt(record.fields().front().id, kHiddenItemEntry,
                                   ItemEntry{.item_class = ItemClass::kFormat32}.Data()));
  const auto text = Store(record);
  EXPECT_EQ(RequireStep(Header(*ann_, text)->Record())->FindField(kItemEntry), nullptr);

  ann_->preferences().hide_format32_items = true;
  const auto header = Header(*ann_, text);
  EXPECT_EQ(RequireStep(header->FixedPart())->item_count, 1);
  const RecordBuffer again = RequireStep(header->ReadAsSeen());
  EXPECT_EQ(again.fixed().item_count, 1);
  EXPECT_NE(again.FindField(kItemEntry), nullptr);
  EXPECT_NE(again.FindField(kItemTitle), nullptr);
}

TEST_F(StoredHeaderTest, ValuesHaveTheirOwnWidthWhateverIsStored) {
  RecordBuffer record = RecordOfTexts({{kSender, "Ann Smith"}});
  // AppendField takes the bytes as they are, so these values are stored with odd lengths and the
  // text without a closing zero.
  RequireStep(record.AppendField(kNumber1, std::string(100, '\1')));
  RequireStep(record.AppendField(kMessageId, "\7"));
  RequireStep(record.AppendField(kText1, "No end"));
  RequireStep(record.AppendField(kConversationId, "abc"));
  RequireStep(record.AppendField(kPriority, "\xFE"));
  const auto header = Header(*ann_, Store(record));

  // 100 bytes of a number are cut to 4, and one byte of a message id is filled with zeros to 8.
  // The text gains its closing zero, 6 bytes to 7. The priority keeps its sign: 0xFE is -2, which
  // is 0xFE 0xFF in two bytes. A missing sender program is 12 zeros, while a missing subject and
  // the 3-byte conversation id have size 0 and no value.
  const std::pair<AttributeId, std::string> expected[] = {
      {KO_ATTR_HEADER_NUMBER_1, "\1\1\1\1"},
      {KO_ATTR_MESSAGE_ID, std::string("\7\0\0\0\0\0\0\0", 8)},
      {KO_ATTR_HEADER_TEXT_1, std::string("No end\0", 7)},
      {KO_ATTR_PRIORITY, "\xFE\xFF"},
      {KO_ATTR_SENDER_PROGRAM, std::string(12, '\0')},
      {KO_ATTR_CONVERSATION_ID, ""},
      {KO_ATTR_SUBJECT, ""},
  };
  for (const auto& [id, bytes] : expected) {
    // The question marks would show a byte that WriteTo left unwritten.
    std::string buffer(RequireStep(GetHeaderAttrSize(*header, id, kNoField)), '?');
    const auto value = GetHeaderAttribute(*header, id, kNoField);
    if (value.ok()) value->WriteTo(id, buffer.data());
    EXPECT_EQ(value.ok(), !bytes.empty()) << std::hex << id;
    EXPECT_EQ(buffer, bytes) << std::hex << id;
  }
}

// Each of the 4 children marks 15 of the 60 names: child 1 takes Reader 1, 5, 9 and so on. Names
// of different children are neighbours in the stored block, so a child that wrote back more than
// its own mark could undo another's, and the count at the end would be below 60.
TEST_F(StoredHeaderTest, MarkersInSeveralProcessesLoseNoMark) {
  constexpr int kMarkers = 4;
  constexpr int kNames =
      60;  // over the first page and the second, and two blocks of the interleave
  TextFields fields = {{kSender, "Ann Smith"}};
  for (int i = 0; i < kNames; ++i) fields.emplace_back(kTo, "Reader " + std::to_string(i));
  const auto text = Store(fields);
  // The parent closes its session first; each child then opens its own.
  ann_.reset();

  EXPECT_TRUE(RunInChildren(kMarkers, [&](int marker) {
    const auto session = Open();
    const auto list = EntriesOf(Header(*session, text));
    for (int i = marker; i < kNames; i += kMarkers) {
      EXPECT_OK(Retype(*list, "Reader " + std::to_string(i), KO_RECIPIENT_TO_MARKED));
    }
  }));
  const auto session = Open();
  EXPECT_THAT(EntriesOf(Header(*session, text), KO_RECIPIENT_TO_MARKED)->Count(),
              IsOkAndHolds(kNames));
}

TEST_F(StoredHeaderTest, AMarkThatCouldHitTheWrongStoredByteIsRefused) {
  const auto text =
      Store({{kSender, "Ann Smith"}, {kTo, "Bob"}, {kTo, "Cat"}, {kTo, "Dan"}, {kCc, "Eve"}});
  const auto header = Header(*ann_, text);
  const auto list = EntriesOf(header);
  // The sender cannot be hidden this way, and a Cc recipient cannot take the marked form of To.
  // The two refusals have different errors.
  EXPECT_EQ(Retype(*EntriesOf(header, KO_ATTR_SENDER), "Ann Smith", KO_RECIPIENT_HIDDEN),
            ApiError::kFailed);
  EXPECT_EQ(Retype(*list, "Eve", KO_RECIPIENT_TO_MARKED), ApiError::kNotPermitted);

  // Only the header in memory loses Cat: a stored message keeps its recipients.
  ASSERT_OK(list->Match(KO_ATTR_NAME, "Cat", KO_MATCH_EXACT));
  EXPECT_EQ(list->Destroy(), ApiError::kFailed);
  // Each of these names takes 6 bytes. Behind the 12 of the sender, Bob is at 12, Cat at 18, Dan
  // at 24 and Eve at 30. Without Cat, Dan moves to 18 in memory, where the file has Cat, who is of
  // the same type; so the stored type alone would not show the mistake.
  RequireStep(header->Record())->DeleteGroup(list->CurrentField());
  EXPECT_EQ(Retype(*list, "Dan", KO_RECIPIENT_TO_MARKED), ApiError::kFailed);
  // Fay follows Eve and comes to 30, where the file still has Eve, also a Cc recipient.
  ASSERT_OK(RequireStep(header->Record())->AppendField(kCc, TextData(kCc, "Fay")));
  EXPECT_EQ(Retype(*list, "Fay", KO_RECIPIENT_CC_MARKED), ApiError::kFailed);

  // A change of the header part moves nothing within the recipient block.
  RecordBuffer* record = RequireStep(header->Record());
  // The subject goes in front of the sender, so Bob is still 12 bytes into the block.
  ASSERT_OK(record->InsertFieldAt(record->FindFieldId(kSender), kSubject, "New"));
  EXPECT_OK(Retype(*list, "Bob", KO_RECIPIENT_TO_MARKED));

  // The first list is the changed record in memory, the second is what the file holds: of the
  // marks, only Bob's got there.
  EXPECT_THAT(TypesAndNames(header), ElementsAre("4 Bob", "3 Dan", "11 Eve", "11 Fay"));
  EXPECT_THAT(TypesAndNames(Header(*ann_, text)), ElementsAre("4 Bob", "3 Cat", "3 Dan", "11 Eve"));
}

// Both messages have the same fields, so the stale list would find in the reused range just the
// recipient bytes it expects. Comparing those bytes cannot reveal the new owner; the mark has to
// be refused because the message is gone.
TEST_F(StoredHeaderTest, AMarkOnADeletedMessageSparesTheNextOwnerOfItsRange) {
  const TextFields fields = {{kSender, "Ann Smith"}, {kTo, "Bob"}};
  const auto deleted = Store(fields);
  const auto bob = OpenAs("Bob Jones");
  const auto stale = EntriesOf(Header(*bob, deleted));
  ASSERT_OK(RemoveMessageHolder(ann_->GetPostOffice(), deleted.number, ann_entry_.id));
  const auto next = Store(fields);
  // Unless the range is reused, the rest proves nothing.
  ASSERT_EQ(next.range_offset, deleted.range_offset);

  EXPECT_EQ(Retype(*stale, "Bob", KO_RECIPIENT_TO_MARKED), ApiError::kFailed);
  EXPECT_THAT(TypesAndNames(Header(*ann_, next)), ElementsAre("3 Bob"));
}

// A typed field list starts at the entry on which the recipient list stands and ends at the next
// recipient. Bob has no location, although Dan's come later; Dan has two, and Eve's South is not
// among them.
TEST_F(StoredHeaderTest, LocationsAreTheRunBehindOneRecipient) {
  const auto list = EntriesOf(Header(*ann_, Store({{kSender, "Ann Smith"},
                                                   {kTo, "Bob"},
                                                   {kTo, "Dan"},
                                                   {kLocation, "Outpost"},
                                                   {kLocation, "North"},
                                                   {kComment, "Danny"},
                                                   {kCc, "Eve"},
                                                   {kLocation, "South"}})));
  EXPECT_THAT(RequireStep(TypedFieldList::Open(*list, kLocation))->Count(), IsOkAndHolds(0));
  ASSERT_OK(list->Next());
  const auto locations = RequireStep(TypedFieldList::Open(*list, kLocation));
  // Last answers with a position, counted from 1.
  EXPECT_THAT(locations->Last(), IsOkAndHolds(2));
  EXPECT_THAT(locations->GetText(KO_ATTR_NAME), IsOkAndHolds("North"));

  // Going past the three entries succeeds; it is the use of the missing entry that fails.
  ASSERT_OK(list->GoTo(9));
  EXPECT_THAT(list->GetText(KO_ATTR_NAME), FailsWith(ApiError::kFailed));
  EXPECT_EQ(list->SetAttribute(KO_ATTR_ENTRY_TYPE, KO_RECIPIENT_CC), ApiError::kFailed);
  EXPECT_EQ(list->Destroy(), ApiError::kFailed);
}

}  // namespace
}  // namespace ko::test
