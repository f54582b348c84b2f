/*
 * Exercises the content of single items: opening by format and mode, reading, writing, seeking,
 * truncating and closing. Content written to an unsent message lives in work files, which some
 * tests compare byte by byte, while others send the message and read what Bob receives. An open
 * item handle has a position and remembers a lost write until it is closed, so several tests
 * depend on the result of the close and not only on that of the write.
 */
#include <random>

#include "messages/items/item_fixture.h"
#include "postoffice/bodies/message_text.h"

namespace ko::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

uint32_t ContentAttribute(KoHandle item, uint32_t id) {
  uint32_t value = 0;
  RequireOk(KoItemGetAttribute(item, id, &value));
  return value;
}

// Takes its text by value and transforms that copy in place, leaving the caller's string as it
// was. Each call starts a new run of blocks at the beginning of its text.
std::string Interleaved(std::string text) {
  TransformBlocksOut(AsMutableBytes(text));
  return text;
}

TEST_F(ItemTest, SizesAroundPageBlockAndBufferEdgesComeBackExact) {
  Mail mail{.subject = "Edges", .to = {kBob}};
  // The sizes lie on and beside multiples of 512, 16,384 and 65,536, and around 504. They make 17
  // items, within the twenty that a message takes.
  for (const uint32_t size : {0U, 1U, 503U, 504U, 505U, 511U, 512U, 513U, 16383U, 16384U, 16385U,
                              65535U, 65536U, 65537U, 131071U, 131072U, 131073U}) {
    // The size also seeds the noise, so contents differ by more than their length, and the title
    // tells which size failed. Even sizes travel as files and odd ones as texts.
    mail.items.push_back({std::to_string(size), NoiseText(size, size),
                          size % 2 == 0 ? KO_FORMAT_FILE : KO_FORMAT_TEXT});
  }
  ASSERT_EQ(SendMail(ann_, mail), KO_OK);
  EXPECT_THAT(ReadInbox(bob_), ElementsAre(ReceivedMail{"Ann Smith", "Edges", mail.items}));
}

TEST_F(ItemTest, StoredBlocksDependOnTheOffsetAlone) {
  const std::string content = NoiseText(70'000);
  // For formats whose first bytes form a run of their own: a fax restarts the blocks at offset
  // 128, and the second file part at 256.
  const auto after_first_block = [&content](size_t size) {
    return Interleaved(content.substr(0, size)) + Interleaved(content.substr(size));
  };
  const std::pair<uint32_t, std::string> cases[] = {
      {KO_FORMAT_FILE, Interleaved(content)},
      {KO_FORMAT_FAX, after_first_block(128)},
      {KO_FORMAT_FILE_PART_2, after_first_block(256)},
      {KO_FORMAT_RAW_TEXT, content},
  };
  for (const auto& [format, stored] : cases) {
    ASSERT_EQ(KoCreate(items_, "blocks"), KO_OK);
    // Leaves a short content to be overwritten, so the second opening begins inside existing data
    // and then grows it.
    WriteContent(items_, format, content.substr(0, 100));
    ApiHandle item = OpenContent(items_, format, KO_ITEM_READ_WRITE);
    // 777 is no multiple of a block size, so writes end inside blocks. The stored bytes must not
    // show where one write ended: 90 full portions and a last one of 70 bytes give the same file
    // as a single write.
    for (size_t at = 0; at < content.size(); at += 777) WriteTo(item, content.substr(at, 777));
    ASSERT_EQ(item.Close(), KO_OK);
    EXPECT_TRUE(WorkFiles() == std::vector{stored}) << "format " << format;
    // Removes the work file too. Otherwise the next round would find two files where it expects
    // one.
    ASSERT_EQ(KoDestroy(items_), KO_OK);
  }
}

TEST_F(ItemTest, RandomSeeksReadsAndWritesAgreeWithAPlainFile) {
  // The fixed seed repeats the same steps in each run, so a failure can be reproduced.
  std::mt19937 random(7);
  std::string model;
  AddItem("random", KO_FORMAT_FILE_PART_2, model);
  for (int session = 0; session < 8; ++session) {
    ApiHandle item = OpenContent(items_, KO_FORMAT_FILE_PART_2, KO_ITEM_READ_WRITE);
    for (int step = 0; step < 15; ++step) {
      // Every fourth step stays below 300, around the restart at 256. The others may go up to
      // 8,999 bytes past the end, and the added 9,000 also keeps the divisor above zero while the
      // model is empty.
      const auto at = static_cast<uint32_t>(random() % (step % 4 == 0 ? 300 : model.size() + 9000));
      const auto size = static_cast<uint32_t>(random() % (step % 5 == 0 ? 70'000 : 600));
      // The unsigned difference wraps and the cast makes it negative: from 300 to 10 it gives
      // -290.
      const auto distance = static_cast<int32_t>(at - KoItemTell(item));
      ASSERT_EQ(KoItemSeek(item, distance, KO_SEEK_CURRENT), at);
      // In this mode a seek past the end already lengthens the content with zeros, even if only a
      // read follows. With 100 bytes, a seek to 250 leaves 250. It also keeps the substr below
      // within range.
      model.resize(std::max<size_t>(model.size(), at));
      if (random() % 2 == 0) {
        ASSERT_TRUE(ReadFrom(item, size) == model.substr(at, size));
      } else {
        const std::string data = NoiseText(size, at);
        ASSERT_EQ(WriteTo(item, data), size);
        // Replaces no more than is there but inserts all the data: 20 bytes at 90 in a content of
        // 100 give 110.
        model.replace(at, size, data);
      }
      ASSERT_EQ(KoItemTell(item), std::min<size_t>(at + size, model.size()));
      ASSERT_EQ(ContentAttribute(item, KO_ATTR_CONTENT_SIZE), model.size());
    }
    ASSERT_EQ(item.Close(), KO_OK);
  }
  EXPECT_TRUE(ReadItem(Deliver(), KO_FORMAT_FILE_PART_2) == model);
}

TEST_F(ItemTest, StoredContentCanOnlyBeRead) {
  AddItem("file", KO_FORMAT_FILE, "0123456789");
  const ApiHandle stored = Deliver();
  // A mode has to match as a whole. 0x10001 is refused and not taken for its lower half.
  for (const uint32_t mode : {0U, KO_ITEM_WRITE, KO_ITEM_READ_WRITE, 4U, 0x10001U}) {
    EXPECT_EQ(OpenContent(stored, KO_FORMAT_FILE, mode).get(), nullptr) << mode;
  }
  EXPECT_EQ(KoCreate(stored, "more"), KO_ERR_FAILED);
  EXPECT_EQ(KoDestroy(stored), KO_ERR_FAILED);

  const ApiHandle item = OpenContent(stored, KO_FORMAT_FILE, KO_ITEM_READ);
  const uint32_t zero = 0;
  EXPECT_EQ(KoItemSetAttribute(item, KO_ATTR_CONTENT_SIZE, &zero), KO_ERR_FAILED);
  EXPECT_EQ(WriteTo(item, "x"), 0U);
  // Ten bytes less three is 7. The next seeks fail for going past the end, which read-only content
  // cannot do, for going to -1, and for an unknown origin.
  EXPECT_EQ(KoItemSeek(item, -3, KO_SEEK_END), 7U);
  EXPECT_EQ(KoItemSeek(item, 11, KO_SEEK_START), KO_ITEM_SEEK_FAILED);
  EXPECT_EQ(KoItemSeek(item, -8, KO_SEEK_CURRENT), KO_ITEM_SEEK_FAILED);
  EXPECT_EQ(KoItemSeek(item, 0, 3), KO_ITEM_SEEK_FAILED);
  // Starts at 7, so neither the failed seeks nor the refused write moved the position.
  EXPECT_EQ(ReadFrom(item, 100), "789");
}

TEST_F(ItemTest, FormatsThatDoNotSuitAreRefusedAndAddNothing) {
  EXPECT_EQ(OpenContent(items_, KO_FORMAT_FILE, KO_ITEM_WRITE).get(), nullptr);  // no item yet
  AddItem("file", KO_FORMAT_FILE, "bytes");
  const struct {
    uint32_t format;
    uint32_t mode;
    KoError error;
  } cases[] = {
      {3, KO_ITEM_WRITE, KO_ERR_FAILED},
      {KO_FORMAT_TEXT, KO_ITEM_WRITE, KO_ERR_FAILED},
      {KO_FORMAT_PAGE_DESCRIPTOR, KO_ITEM_READ, KO_ERR_FAILED},
      {KO_FORMAT_FILE_PART_1, KO_ITEM_READ_WRITE, KO_ERR_FAILED},
      {0x30006, KO_ITEM_WRITE, KO_ERR_WRONG_FORMAT},
  };
  for (const auto& refused : cases) {
    EXPECT_EQ(OpenContent(items_, refused.format, refused.mode).get(), nullptr);
    // There is no item handle to ask after a failed opening, so the error is kept on the list.
    EXPECT_EQ(KoGetLastError(items_), refused.error) << refused.format;
  }
  // Counts representations over the whole message: the refused openings for writing must not have
  // added an empty one.
  EXPECT_EQ(message_.Number(KO_ATTR_ITEM_FORMAT_COUNT), 1U);
}

TEST_F(ItemTest, RichTextBringsAnEmptyTextAndLayoutOnce) {
  AddItem("rich", KO_FORMAT_RICH_TEXT_1, "{rich}");
  // The rich text itself, an empty plain text and a layout. The second rich format adds just
  // itself, which makes four.
  EXPECT_EQ(message_.Number(KO_ATTR_ITEM_FORMAT_COUNT), 3U);
  WriteContent(items_, KO_FORMAT_TEXT, "plain");
  WriteContent(items_, KO_FORMAT_RICH_TEXT_2, "<rich>");
  EXPECT_EQ(message_.Number(KO_ATTR_ITEM_FORMAT_COUNT), 4U);
  const uint16_t parameter = 9;
  // The temporary handle lives until the end of this statement, so the item is closed before the
  // message is sent.
  EXPECT_EQ(KoItemSetAttribute(OpenContent(items_, KO_FORMAT_RICH_TEXT_2, KO_ITEM_READ_WRITE),
                               KO_ATTR_FORMAT_PARAMETER, &parameter),
            KO_OK);

  const ApiHandle stored = Deliver();
  // The sum over the representations: 0 + 5 + 6 + 6.
  EXPECT_EQ(stored.Number(KO_ATTR_ITEM_SIZE), 17U);
  const std::tuple<uint32_t, std::string, uint32_t> expected[] = {
      {KO_FORMAT_TEXT_LAYOUT, "", 0x70},
      {KO_FORMAT_TEXT, "plain", 1},
      {KO_FORMAT_RICH_TEXT_1, "{rich}", 0},
      {KO_FORMAT_RICH_TEXT_2, "<rich>", 9}};
  for (const auto& [format, content, format_parameter] : expected) {
    const ApiHandle item = OpenContent(stored, format, KO_ITEM_READ);
    EXPECT_EQ(ReadFrom(item, 100), content);
    EXPECT_EQ(ContentAttribute(item, KO_ATTR_FORMAT_PARAMETER), format_parameter);
  }
}

TEST_F(ItemTest, WritingAgainOrTruncatingReplacesTheContent) {
  AddItem("fax", KO_FORMAT_FAX, NoiseText(5000));
  WriteContent(items_, KO_FORMAT_FAX, "short");
  EXPECT_EQ(items_.Number(KO_ATTR_ITEM_SIZE), 5U);
  // A fax refuses even a seek to its own start.
  EXPECT_EQ(KoItemSeek(OpenContent(items_, KO_FORMAT_FAX, KO_ITEM_READ_WRITE), 0, KO_SEEK_START),
            KO_ITEM_SEEK_FAILED);

  AddItem("other", KO_FORMAT_32, NoiseText(5000));
  ApiHandle item = OpenContent(items_, KO_FORMAT_32, KO_ITEM_READ_WRITE);
  WriteTo(item, "overwritten");
  const uint32_t zero = 0;
  // Truncating also takes the position back to the start. If it stayed at 11, "new" would not be
  // the whole content.
  EXPECT_EQ(KoItemSetAttribute(item, KO_ATTR_CONTENT_SIZE, &zero), KO_OK);
  WriteTo(item, "new");
  ASSERT_EQ(item.Close(), KO_OK);
  EXPECT_EQ(ReadItem(items_, KO_FORMAT_32), "new");
  // One for each of the two items, as rewriting reuses the entry.
  EXPECT_EQ(message_.Number(KO_ATTR_ITEM_FORMAT_COUNT), 2U);
}

TEST_F(ItemTest, AnOpenItemStaysWithItsEntryWhileOthersComeAndGo) {
  AddItem("first", KO_FORMAT_TEXT, "goes");
  ApiHandle doomed = OpenContent(items_, KO_FORMAT_TEXT, KO_ITEM_READ_WRITE);
  ASSERT_EQ(KoCreate(items_, "second"), KO_OK);
  ApiHandle item = OpenContent(items_, KO_FORMAT_FILE, KO_ITEM_WRITE);
  WriteTo(item, "before, ");
  KoFirst(items_);
  // Removes the entry under an open handle and moves "second" to the front. The other handle must
  // follow its entry, not a position in the list that "third" may now take.
  ASSERT_EQ(KoDestroy(items_), KO_OK);
  AddItem("third", KO_FORMAT_TEXT, "new");
  WriteTo(item, "after");
  WriteTo(doomed, "nowhere");
  EXPECT_EQ(item.Close(), KO_OK);
  // The write had no entry to go to, and the close is where the loss is reported.
  EXPECT_EQ(doomed.Close(), KO_ERR_SHORT_WRITE);

  ASSERT_EQ(KoSend(message_), KO_OK);
  EXPECT_THAT(
      ReadItems(bob_, OpenInbox(bob_)),
      ElementsAre(MailItem{"second", "before, after", KO_FORMAT_FILE}, MailItem{"third", "new"}));
}

TEST_F(ItemTest, ALostBlockFailsTheCloseThoughLaterWritesCouldSucceed) {
  ASSERT_EQ(KoCreate(items_, "file"), KO_OK);
  ApiHandle item = OpenContent(items_, KO_FORMAT_FILE, KO_ITEM_WRITE);
  faults_.Inject({.operation = FileOperation::kWrite, .file = ".S0"});
  EXPECT_EQ(WriteTo(item, NoiseText(200'000)), 0U);
  // A lost block leaves a gap that later data cannot close, so the item refuses further writes and
  // the close still reports the loss.
  EXPECT_EQ(WriteTo(item, "more"), 0U);
  EXPECT_EQ(item.Close(), KO_ERR_SHORT_WRITE);
}

TEST_F(ItemTest, AWorkFileThatCannotBeCreatedLeavesNoRepresentation) {
  ASSERT_EQ(KoCreate(items_, "text"), KO_OK);
  faults_.Inject({.operation = FileOperation::kOpen, .file = ".S0"});
  EXPECT_EQ(OpenContent(items_, KO_FORMAT_TEXT, KO_ITEM_WRITE).get(), nullptr);
  // Negative, unlike the refusals by format, because the error comes from the file operation.
  EXPECT_LT(KoGetLastError(items_), 0);
  EXPECT_EQ(message_.Number(KO_ATTR_ITEM_FORMAT_COUNT), 0U);
}

TEST_F(ItemTest, WorkFilesAreNeverSyncedAndGoWithTheMessage) {
  AddItem("file", KO_FORMAT_FILE, "bytes");
  ASSERT_EQ(KoSend(message_), KO_OK);
  EXPECT_EQ(faults_.Count(FileOperation::kSync, ".S0"), 0);
  // Sending does not use up the work file: Ann can still read the item until her handles are
  // closed.
  EXPECT_EQ(ReadItem(items_, KO_FORMAT_FILE), "bytes");
  items_.Close();
  message_.Close();
  EXPECT_THAT(WorkFiles(), IsEmpty());
}

}  // namespace
}  // namespace ko::test
