/*
 * Opens post office handles and checks the limits of the open block, the key and text settings
 * that a full open takes from the dictionary, and its failure when that file is damaged.
 */
#include "store/post_office_handle.h"

#include <string>
#include <utility>

#include "store/pages/key_page.h"
#include "support/store_fixture.h"

namespace ko::test {
namespace {

using testing::FieldsAre;
using testing::IsEmpty;

class PostOfficeHandleTest : public StoreTest {
 protected:
  PostOfficeHandle& OpenFully() { return OpenIndexFile().post_office(); }
};

TEST_F(PostOfficeHandleTest, BareHandleChecksItsLimitsAndTouchesNoFile) {
  faults_.Reset();
  PostOfficeOpenBlock block;
  block.directory = std::string(259, 'd');
  // The cache may have 7 to 127 pages. The last case has to be a valid one, as the directory check
  // below reuses its 127 pages and must fail for the length alone.
  const std::pair<uint16_t, Status> cases[] = {{6, Status::kCacheTooSmall},
                                               {7, Status::kOk},
                                               {128, Status::kCacheTooLarge},
                                               {127, Status::kOk}};
  for (const auto& [pages, status] : cases) {
    block.cache_pages = pages;
    EXPECT_EQ(CreatePostOfficeHandle(block).status(), status) << pages;
  }
  // This makes 260 characters, one more than is accepted.
  block.directory += 'd';
  EXPECT_EQ(CreatePostOfficeHandle(block).status(), Status::kBadArgument);
  EXPECT_THAT(faults_.calls(), IsEmpty());
}

TEST_F(PostOfficeHandleTest, FullOpenTakesKeyAndTextSettingsFromTheDictionary) {
  StoreFile& dictionary = Attach(store_.NewHandle(), {kDictionaryFile});
  KeyPagePreamble preamble;
  preamble.flags = KeyPagePreamble::kCompareFlag;
  ASSERT_OK(SetKeyPagePreamble(dictionary, preamble));
  // No locale has been set yet, so these are the defaults.
  EXPECT_THAT(OpenFully().text_settings(), FieldsAre(437, 437, false, "EN"));

  preamble.locale = {850, "DEU"};
  ASSERT_OK(SetKeyPagePreamble(dictionary, preamble));
  const PostOfficeHandle& post_office = OpenFully();

  EXPECT_THAT(post_office.text_settings(), FieldsAre(850, 850, true, "DE"));
  EXPECT_THAT(post_office.GetPostOfficeKey(), testing::Pointee(dictionary.cipher()));
  // The full open does not keep the dictionary open once it has the settings.
  EXPECT_EQ(post_office.open_files().Find(kDictionaryFile), nullptr);
}

TEST_F(PostOfficeHandleTest, FullOpenFailsOnADamagedDictionary) {
  FlipByte(store_.PathOf("qvpodd.00"), 600);
  PostOfficeOpenBlock block;
  block.directory = store_.path();
  block.flags.full_open = true;

  EXPECT_THAT(CreatePostOfficeHandle(block), FailsWith(Status::kDamaged));
}

}  // namespace
}  // namespace ko::test
