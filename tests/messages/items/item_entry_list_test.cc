/*
 * Drives the item list of a message through the public calls and compares what it then reads back.
 * Tests begin with Ann's unsent message and its list: creating an item makes it the current one,
 * and attributes, copies and content act on the current item. Delivering turns the list into the
 * stored one that Bob opens, so a value read there has passed through sending. Failures come from
 * injected file faults or from entries altered behind a handle, and the tests then look at what
 * the failed call left behind.
 */
#include "messages/items/item_entry_list.h"

#include "api/caller_handle.h"
#include "messages/items/item_fixture.h"
#include "support/status_matchers.h"

namespace ko::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class ItemEntryListTest : public ItemTest {
 protected:
  // For entries that no call can make, such as those of a page image or of a damaged message.
  static void ChangeFirstEntry(KoHandle items, const std::function<void(ItemEntry&)>& change) {
    // The entry to change is found by the field of the current item's first representation, so the
    // item must already have content. A failed assertion returns from this helper only, and the
    // calling test goes on.
    ASSERT_OK_AND_ASSIGN(ItemList item, ObjectBehind<ItemEntryList>(items)->CurrentItem());
    ASSERT_OK(item.Update(item.Representations().at(0).field, change));
  }

  // The value pointer is an input here although the call is a get: it names the file that the
  // item's content is written to.
  KoError Save(KoHandle items) { return KoGetAttribute(items, KO_ATTR_ITEM_FILE, path_.data()); }

  TempDirectory files_;
  // Initialised from files_, so it has to stay declared after it.
  std::string path_ = files_.PathOf("file");
};

TEST_F(ItemEntryListTest, TitlesAreCutAndAMessageTakesTwentyItems) {
  AddItem(std::string(70, 't'), KO_FORMAT_FILE, "bytes");
  EXPECT_EQ(items_.Text(KO_ATTR_NAME), std::string(60, 't'));
  // On a list handle, setting the subject renames the current item, while reading it yields the
  // subject of the message.
  EXPECT_EQ(items_.Set(KO_ATTR_SUBJECT, "renamed"), KO_OK);
  EXPECT_EQ(items_.Text(KO_ATTR_ITEM_TITLE), "renamed");
  EXPECT_EQ(items_.Text(KO_ATTR_SUBJECT), "Items");

  // Starts at 1 because AddItem has already made one item.
  for (uint32_t i = 1; i < KoCapacity(items_); ++i) ASSERT_EQ(KoCreate(items_, nullptr), KO_OK);
  EXPECT_EQ(items_.Text(KO_ATTR_NAME), "");
  // The newest item is current and has no content yet, so it has no class to report.
  EXPECT_EQ(items_.TryGet(KO_ATTR_ITEM_CLASS), KO_ERR_FAILED);
  EXPECT_EQ(KoCreate(items_, "21st"), KO_ERR_HEADER_FULL);
  // With this mode, a null source adds an item without content even though the list is full.
  EXPECT_EQ(KoAdd(items_, nullptr, KO_COPY_ITEM_BEYOND_LIMIT, "21st"), KO_OK);
  EXPECT_EQ(KoCount(Deliver()), 21U);
}

TEST_F(ItemEntryListTest, OptionalFieldsBelongToTheirItemAndTravelWithACopy) {
  AddItem("gone", KO_FORMAT_TEXT, "1");
  // Set on the item that is destroyed below. Its number must go with it and not pass to "bare",
  // which then becomes the first item.
  ASSERT_EQ(items_.Set(KO_ATTR_ITEM_NUMBER, 1), KO_OK);
  AddItem("bare", KO_FORMAT_TEXT, "2");
  AddItem("full", KO_FORMAT_FILE, "3");
  ASSERT_EQ(items_.Set(KO_ATTR_ITEM_CODE_PAGE, 850), KO_OK);
  // Too large for 16 bits, so a number cut to that width on the way would show as 4464.
  ASSERT_EQ(items_.Set(KO_ATTR_ITEM_NUMBER, 70'000), KO_OK);
  ASSERT_EQ(items_.Set(KO_ATTR_ITEM_TEXT, "note"), KO_OK);
  // The refused text must not disturb the earlier one: "note" is what the copy carries below.
  EXPECT_EQ(items_.Set(KO_ATTR_ITEM_TEXT, std::string(127, 'x')), KO_ERR_TEXT_TOO_LONG);
  // "full" is current after its creation, and KoDestroy takes the current item, so the list has to
  // go back to "gone" first.
  KoFirst(items_);
  ASSERT_EQ(KoDestroy(items_), KO_OK);

  const ApiHandle stored = Deliver();
  // Any value but the expected one will do: the failed call still overwrites it with 0xFFFFFFFF.
  uint32_t number = 5;
  EXPECT_EQ(KoGetAttribute(stored, KO_ATTR_ITEM_NUMBER, &number), KO_ERR_FAILED);
  EXPECT_EQ(number, 0xFFFFFFFFU);
  EXPECT_EQ(ReadItem(stored, KO_FORMAT_TEXT), "2");

  // Moves from "bare" to "full", the item with all the optional fields.
  KoNext(stored);
  const ApiHandle copy = bob_.OpenUnder(bob_.Open(KO_TYPE_MESSAGES), KO_TYPE_ITEMS);
  ASSERT_EQ(KoAdd(copy, stored, 0, nullptr), KO_OK);
  EXPECT_EQ(copy.Text(KO_ATTR_NAME), "full");
  EXPECT_EQ(copy.Number(KO_ATTR_ITEM_CODE_PAGE), 850U);
  EXPECT_EQ(copy.Number(KO_ATTR_ITEM_NUMBER), 70'000U);
  EXPECT_EQ(copy.Text(KO_ATTR_ITEM_TEXT), "note");
  EXPECT_EQ(ReadItem(copy, KO_FORMAT_FILE), "3");

  // Only a copy without a title of its own takes the source's: an empty one is a title.
  ASSERT_EQ(KoAdd(copy, stored, 0, ""), KO_OK);
  EXPECT_EQ(copy.Text(KO_ATTR_NAME), "");
  EXPECT_EQ(ReadItem(copy, KO_FORMAT_FILE), "3");
}

TEST_F(ItemEntryListTest, ACopyTakesAStepForEachBlockOfSixteenKibibytes) {
  // 49,153 bytes are three full blocks and one byte, which makes four steps. The empty item below
  // makes none, only a start and a finish.
  AddItem("large", KO_FORMAT_FILE, NoiseText(3 * 16384 + 1));
  AddItem("empty", KO_FORMAT_FILE, "");
  const ApiHandle stored = Deliver();
  const ApiHandle copy = bob_.OpenUnder(bob_.Open(KO_TYPE_MESSAGES), KO_TYPE_ITEMS);
  // Static, so that the lambda can reach it without a capture. One with a capture would not
  // convert to the plain function pointer that the call takes.
  static std::vector<uint16_t> states;
  KoSetTaskCallBack(bob_, [](KoTaskProgress* progress) -> uint16_t {
    if (progress->operation == KO_TASK_COPY_ITEM) states.push_back(progress->state);
    return 1;
  });

  states.clear();
  ASSERT_EQ(KoAdd(copy, stored, 0, nullptr), KO_OK);
  EXPECT_THAT(states, ElementsAre(KO_TASK_STARTED, KO_TASK_STEPPED, KO_TASK_STEPPED,
                                  KO_TASK_STEPPED, KO_TASK_STEPPED, KO_TASK_FINISHED));
  states.clear();
  KoNext(stored);
  ASSERT_EQ(KoAdd(copy, stored, 0, nullptr), KO_OK);
  EXPECT_THAT(states, ElementsAre(KO_TASK_STARTED, KO_TASK_FINISHED));
}

TEST_F(ItemEntryListTest, TheModeOfACopyChoosesTheFormsOfAText) {
  AddItem("text", KO_FORMAT_TEXT, "plain");
  WriteContent(items_, KO_FORMAT_RICH_TEXT_3, "rich");
  WriteContent(items_, KO_FORMAT_RAW_TEXT, "raw");
  // A second list on the same message, with a current item of its own. The copies become current
  // here, while items_ stays on the source for the next case.
  const ApiHandle copy = ann_.Open(KO_TYPE_ITEMS, message_);
  const std::pair<uint32_t, std::string> cases[] = {
      {0, "plain,rich,raw,"},
      {KO_COPY_ITEM_RICH, ",rich,none,"},
      {KO_COPY_ITEM_PLAIN_SHARED, "plain,none,raw,"},
  };
  // An empty part means that the form exists without content, and "none" that it does not open.
  // Copying only the rich form therefore still gives an empty plain text, but no raw text.
  for (const auto& [mode, expected] : cases) {
    ASSERT_EQ(KoAdd(copy, items_, mode, "copy"), KO_OK);
    std::string found;
    for (const uint32_t format : {KO_FORMAT_TEXT, KO_FORMAT_RICH_TEXT_3, KO_FORMAT_RAW_TEXT}) {
      const ApiHandle item = OpenContent(copy, format, KO_ITEM_READ);
      found += (item.get() != nullptr ? ReadFrom(item, 100) : "none") + ",";
    }
    EXPECT_EQ(found, expected);
  }
}

TEST_F(ItemEntryListTest, AFailedCopyLeavesNothingForTheNextItemToInherit) {
  const ApiHandle source = ann_.OpenUnder(
      Compose(ann_, {.subject = "Source", .items = {{"text", "plain"}}}), KO_TYPE_ITEMS);
  WriteContent(source, KO_FORMAT_RICH_TEXT_1, "rich");
  // Taken once the source is written, as the list covers the work files of all sessions, the
  // source's included. Equality below then means that the failed copies left no file of their own.
  const std::vector<std::string> files = WorkFiles();

  faults_.Inject({.operation = FileOperation::kWrite, .file = ".S0", .at = 2});
  EXPECT_EQ(KoAdd(items_, source, 0, nullptr), KO_ERR_FAILED);
  // A directory handle is no source for an item, and the title given with it must not create one
  // either.
  EXPECT_EQ(KoAdd(items_, ann_.Open(KO_TYPE_DIRECTORY), 0, "no item"), KO_ERR_FAILED);
  EXPECT_EQ(WorkFiles(), files);
  AddItem("next", KO_FORMAT_FILE, "own");
  // Both counts would be higher if an entry of a failed copy had stayed and joined the next item.
  EXPECT_EQ(message_.Number(KO_ATTR_ITEM_COUNT), 1U);
  EXPECT_EQ(message_.Number(KO_ATTR_ITEM_FORMAT_COUNT), 1U);
}

TEST_F(ItemEntryListTest, ItemsBehindAHiddenOneKeepTheirContent) {
  ASSERT_EQ(ann_.Set(KO_ATTR_HIDE_FORMAT_32, 1), KO_OK);
  AddItem("hidden", KO_FORMAT_32, "secret");
  AddItem("shown", KO_FORMAT_FILE, "public");
  ASSERT_EQ(KoSend(message_), KO_OK);
  EXPECT_THAT(ReadItems(bob_, OpenInbox(bob_)),
              ElementsAre(MailItem{"shown", "public", KO_FORMAT_FILE}));

  // The value 1 makes items of this format appear to the session, whatever the name suggests.
  // Before it Bob's list shows one item, and after it the first item is the one that was left out.
  ASSERT_EQ(bob_.Set(KO_ATTR_HIDE_FORMAT_32, 1), KO_OK);
  const ApiHandle all = bob_.OpenUnder(OpenInbox(bob_), KO_TYPE_ITEMS);
  EXPECT_EQ(ReadItem(all, KO_FORMAT_32), "secret");
  KoNext(all);
  // The second item must find its own bytes whether or not the first is listed, so content cannot
  // be located by counting visible items.
  EXPECT_EQ(ReadItem(all, KO_FORMAT_FILE), "public");
}

TEST_F(ItemEntryListTest, AnEntryThatPointsOutsideTheDataDoesNotOpen) {
  AddItem("file", KO_FORMAT_FILE, "bytes");
  const ApiHandle stored = Deliver();
  // The content has five bytes, so a size of six reaches one byte too far.
  ChangeFirstEntry(stored, [](ItemEntry& entry) { ++entry.size; });  // into the recipient block
  EXPECT_EQ(OpenContent(stored, KO_FORMAT_FILE, KO_ITEM_READ).get(), nullptr);
  ChangeFirstEntry(stored, [](ItemEntry& entry) { entry.position = 0; });
  EXPECT_EQ(Save(stored), KO_ERR_FAILED);
  // The entry is checked before the target is created, or the target is removed again: a failed
  // save leaves no file.
  EXPECT_FALSE(files_.Has("file"));
}

TEST_F(ItemEntryListTest, FilesAreLoadedAndSavedByPathOrPointer) {
  const std::string content = NoiseText(150'000);
  files_.Write("file", content);
  ASSERT_EQ(KoCreate(items_, "loaded"), KO_OK);
  EXPECT_LT(items_.Set(KO_ATTR_ITEM_FILE, files_.PathOf("missing")), 0);
  // The attribute takes the address of a pointer to the path. A null path is accepted but loads
  // nothing, so the item still has no class.
  const char* path = nullptr;
  EXPECT_EQ(KoSetAttribute(items_, KO_ATTR_ITEM_FILE_POINTER, &path), KO_OK);
  EXPECT_EQ(items_.TryGet(KO_ATTR_ITEM_CLASS), KO_ERR_FAILED);
  path = path_.c_str();
  ASSERT_EQ(KoSetAttribute(items_, KO_ATTR_ITEM_FILE_POINTER, &path), KO_OK);

  // Changed after loading, so the save must take the bytes from the message, and must replace what
  // the file holds.
  files_.Write("file", "old");
  const ApiHandle stored = Deliver();
  EXPECT_EQ(Save(stored), KO_OK);
  // Compared inside EXPECT_TRUE so that a mismatch does not print 150,000 bytes.
  EXPECT_TRUE(files_.Read("file") == content);

  faults_.Inject({.operation = FileOperation::kRead, .file = "qvpoms", .at = 2, .times = kLasting});
  EXPECT_EQ(Save(stored), KO_ERR_FAILED);
}

TEST_F(ItemEntryListTest, ALoadWhoseLastBlockIsLostFailsAndLeavesNoContent) {
  files_.Write("file", "small");
  ASSERT_EQ(KoCreate(items_, "fax"), KO_OK);
  faults_.Inject(
      {.operation = FileOperation::kWrite, .file = ".S0", .effect = FaultEffect::kFullDisk});
  // The five bytes are read without trouble, and the loss shows only in writing the work file. The
  // load must report it and take the file away again.
  EXPECT_EQ(items_.Set(KO_ATTR_ITEM_FAX_FILE, path_), KO_ERR_SHORT_WRITE);
  EXPECT_THAT(WorkFiles(), IsEmpty());
  // The fault has passed, and the same item accepts a second try. The attribute used, not the
  // content of the file, makes it a fax.
  EXPECT_EQ(items_.Set(KO_ATTR_ITEM_FAX_FILE, path_), KO_OK);
  EXPECT_EQ(items_.Number(KO_ATTR_ITEM_CLASS), KO_CLASS_FAX);
}

TEST_F(ItemEntryListTest, APageImageIsSavedBehindADescriptorMadeFromItsBitmap) {
  AddItem("page", KO_FORMAT_RAW_TEXT, "bitmap");
  ChangeFirstEntry(items_, [](ItemEntry& entry) {
    entry.item_class = ItemClass::kPageImage;
    entry.sub_kind = 16;
    entry.format_parameter = 0x21;
  });
  // A page image cannot be opened for writing, hence the detour through a raw text whose entry is
  // changed.
  EXPECT_EQ(OpenContent(items_, KO_FORMAT_PAGE_IMAGE, KO_ITEM_WRITE).get(), nullptr);
  ASSERT_EQ(Save(Deliver()), KO_OK);

  const std::string saved = files_.Read("file");
  const auto bytes = [](std::string_view hex) { return std::string(AsText(FromHex(hex))); };
  EXPECT_EQ(saved.substr(0, 26), bytes("000190818e93b600"
                                       "01000800be000000000000000200a2001021"));
  EXPECT_EQ(saved.substr(48, 10), bytes("1100ffff00000000aaaa"));
  // The 12 bytes from offset 178 end the descriptor, so the bitmap starts at 190. Without a
  // length, substr runs to the end of the file and also shows that nothing follows.
  EXPECT_EQ(saved.substr(178), bytes("0f00ffffffffffff00000000") + "bitmap");
}

}  // namespace
}  // namespace ko::test
