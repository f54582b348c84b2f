/*
 * Writes and reads text of numbered owners at logical offsets of the message text file, and checks
 * the bytes as well as the transfers they cost. A page belongs to the owner that last wrote it,
 * and a read for another owner gives kStaleData. Under BeginTextAccess() writes in a row wait in
 * memory until a read or the end of the access sends them out. A handle also keeps pages it has
 * read, so a separate reader is sure to see newer text of the same owner only after a refresh.
 */
#include "store/pages/text_file.h"

#include <random>

#include "page_fixture.h"
#include "store/records/containers.h"

namespace ko::test {
namespace {

class TextFileTest : public PageLayerTest {
 protected:
  static constexpr const char* kTextName = "qvpoms.00";

  TextFileTest() { store_.CreateStoreFile({kMessageTextFile}); }

  // Each call opens a handle of its own, so two calls give a writer and a reader with separate
  // caches. OpenTextStoreFile() needs the full handle that OpenIndexFile() makes; a bare one gets
  // kBadArgument.
  StoreFile& OpenText(const PostOfficeOpenBlock& block = {}) {
    const Result<StoreFile*> file = OpenTextStoreFile(OpenIndexFile(block).post_office());
    EXPECT_OK(file);
    return **file;
  }

  static Result<Bytes> TextAt(StoreFile& file, uint32_t owner, uint32_t offset, size_t size) {
    Bytes text(size);
    KO_RETURN_IF_ERROR(ReadTextStream(file, owner, offset, text));
    return text;
  }
};

TEST_F(TextFileTest, TextOfAnyOffsetAndLengthReadsBackFromAnotherHandle) {
  StoreFile& writer = OpenText();
  StoreFile& reader = OpenText();
  Bytes model = NoiseBytes(1100 * kPageBodySize);  // more than one transfer
  ASSERT_OK(WriteTextStream(writer, 5, 0, model));
  EXPECT_THAT(TextAt(reader, 5, 1, model.size() - 1),
              IsOkAndHolds(ToBytes(ByteView(model).subspan(1))));

  std::mt19937 random(7);
  // From two bytes before to two bytes after the edge of body 1 to 5: 3 bodies + 0 - 2 is two
  // bytes short of the third edge. The read below begins 300 bytes earlier, so a body must have at
  // least 302 bytes.
  const auto near_an_edge = [&] {
    return static_cast<uint32_t>((1 + random() % 5) * kPageBodySize + random() % 5 - 2);
  };
  for (uint32_t round = 0; round < 200; ++round) {
    const uint32_t offset = near_an_edge();
    const Bytes text = NoiseBytes(round % 3 == 0 ? random() % 9 : near_an_edge(), round);
    ASSERT_OK(WriteTextStream(writer, 5, offset, text));
    CopyBytes(text, MutableByteView(model).subspan(offset));
    // Without the refresh the reader could serve pages it holds from the round before.
    ASSERT_OK(RefreshOpenStoreFile(reader.post_office(), kMessageIndexFile));
    const size_t size = text.size() + 600;
    ASSERT_THAT(TextAt(reader, 5, offset - 300, size),
                IsOkAndHolds(ToBytes(ByteView(model).subspan(offset - 300, size))));
  }
}

TEST_F(TextFileTest, OneTextIsCopiedIntoAnotherInSmallPiecesAndStaysOpaque) {
  StoreFile& file = OpenText();
  std::string text;
  while (text.size() < 2000) text += "Dear reader, " + std::to_string(text.size());
  text.resize(2000);
  ASSERT_OK(WriteTextStream(file, 1, 6, AsBytes(text)));

  constexpr uint32_t kCopy = 10 * kPageBodySize + 6;
  for (uint32_t at = 0; at < text.size(); at += 100) {
    ASSERT_OK_AND_ASSIGN(const Bytes piece, TextAt(file, 1, 6 + at, 100));
    ASSERT_OK(WriteTextStream(file, 2, kCopy + at, piece));
  }
  EXPECT_THAT(TextAt(OpenText(), 2, kCopy, text.size()), IsOkAndHolds(ToBytes(AsBytes(text))));
  EXPECT_THAT(store_.Read(kTextName), testing::Not(testing::HasSubstr("reader")));
}

TEST_F(TextFileTest, ReusedPageShowsNothingOfItsFormerOwnerAndRefusesIt) {
  StoreFile& file = OpenText();
  StoreFile& reader = OpenText();
  ASSERT_OK(WriteTextStream(file, 1, 0, Bytes(2 * kPageBodySize, 1)));
  EXPECT_THAT(TextAt(reader, 2, kPageBodySize + 1, 4), FailsWith(Status::kStaleData));
  // The first write of a new owner takes the whole page: the bytes around its two come back as
  // zero, not as the 1 that the former owner wrote.
  ASSERT_OK(WriteTextStream(file, 2, kPageBodySize + 2, Bytes{2, 2}));
  EXPECT_THAT(TextAt(reader, 2, kPageBodySize + 1, 4), IsOkAndHolds(Bytes{0, 2, 2, 0}));

  Bytes across(4, 9);
  // Asks for two bytes on either side of a page edge. Owner 1 still has the first page and gets
  // its two; the refused page leaves the rest of the buffer at 9.
  EXPECT_EQ(ReadTextStream(reader, 1, kPageBodySize - 2, across), Status::kStaleData);
  EXPECT_EQ(across, (Bytes{1, 1, 9, 9}));
  EXPECT_THAT(TextAt(reader, 2, 2 * kPageBodySize, 1), FailsWith(Status::kStaleData));
}

TEST_F(TextFileTest, RunsMoveInOneTransferAndAReadThatGoesOnNeedsNone) {
  StoreFile& file = OpenText();
  const Bytes text = NoiseBytes(50 * kPageBodySize);
  faults_.Reset();
  ASSERT_OK(WriteTextStream(file, 1, 0, text));
  ASSERT_OK(TextAt(file, 1, 6, 40 * kPageBodySize));
  // The read before this ended 6 bytes into body 40 but fetched that page whole, so the rest of it
  // comes byte by byte from memory.
  for (uint32_t at = 40 * kPageBodySize + 6; at < 41 * kPageBodySize; ++at) {
    ASSERT_THAT(TextAt(file, 1, at, 1), IsOkAndHolds(Bytes{text[at]}));
  }
  EXPECT_EQ(faults_.Count(FileOperation::kWrite), 1);
  EXPECT_EQ(faults_.Count(FileOperation::kRead), 1);
}

TEST_F(TextFileTest, UnderAccessAPageFilledByWritesInARowIsWrittenOnceAndKeepsTheOwnersRest) {
  StoreFile& file = OpenText();
  StoreFile& reader = OpenText();
  ASSERT_OK(WriteTextStream(file, 1, 0, Bytes(3 * kPageBodySize, 7)));
  ASSERT_OK(WriteTextStream(file, 2, 3 * kPageBodySize, Bytes(kPageBodySize, 8)));

  faults_.Reset();
  ASSERT_OK_AND_ASSIGN(TextAccess access, BeginTextAccess(file));
  Bytes model(3 * kPageBodySize, 7);
  // Each write starts where the one before it ended, at 10, 15, 315 and 1015, and the last stops
  // at 1017. That is what lets them be held back as one run.
  uint32_t offset = 10;
  for (const size_t size : {5, 300, 700, 2}) {  // stops in the first, second, third page
    const Bytes text = NoiseBytes(size, static_cast<uint32_t>(size));
    ASSERT_OK(WriteTextStream(file, 1, offset, text));
    CopyBytes(text, MutableByteView(model).subspan(offset));
    offset += static_cast<uint32_t>(size);
  }
  EXPECT_EQ(faults_.Count(FileOperation::kWrite), 0) << "the pages wait while the writes go on";
  EXPECT_EQ(faults_.Count(FileOperation::kRead), 0);

  // A read sees the pages where the writes went; another owner's write does not go into them.
  EXPECT_THAT(TextAt(file, 1, 0, model.size()), IsOkAndHolds(model));
  EXPECT_EQ(faults_.Count(FileOperation::kWrite), 1) << "the three pages, as one";
  ASSERT_OK(WriteTextStream(file, 1, offset, Bytes{3}));
  model[offset] = 3;
  ASSERT_OK(WriteTextStream(file, 2, 3 * kPageBodySize + 1, Bytes{4}));
  ASSERT_OK(access.EndTextAccess());
  EXPECT_THAT(TextAt(reader, 1, 0, model.size()), IsOkAndHolds(model));
  EXPECT_THAT(TextAt(reader, 2, 3 * kPageBodySize, 3), IsOkAndHolds(Bytes{8, 4, 8}));
}

TEST_F(TextFileTest, APageLeftPartlyWrittenIsWrittenAtTheEndOfAccessAndItsFailureReported) {
  StoreFile& file = OpenText();
  ASSERT_OK_AND_ASSIGN(TextAccess access, BeginTextAccess(file));
  ASSERT_OK(WriteTextStream(file, 1, 0, NoiseBytes(10)));
  faults_.Reset();
  // The ten bytes are still in memory here, so the failure comes out at EndTextAccess() and not at
  // the write. A caller that ignored that status would lose text unnoticed.
  faults_.Inject({.operation = FileOperation::kWrite, .file = kTextName, .times = kLasting});
  EXPECT_EQ(access.EndTextAccess(), Status::kFileFailure);
  EXPECT_THAT(store_.TroubleLines().back(), testing::HasSubstr("/S=Err /E=Write"));
}

// A walk reads pages ahead, and they serve it until its handle reads a page of another file or
// refreshes one: only then may an entry name a text that was written after them.
TEST_F(TextFileTest, AWalkReadsAheadUntilItsHandleSeesNewerPagesOfAnotherFile) {
  StoreFile& writer = OpenText();
  StoreFile& reader = OpenText();
  const Bytes text = NoiseBytes(40 * kPageBodySize);
  ASSERT_OK(WriteTextStream(writer, 1, 0, text));
  const auto first_bytes_of = [&](uint32_t page, uint32_t owner) {
    return TextAt(reader, owner, page * kPageBodySize, 10);
  };
  const auto model_at = [&](uint32_t page) {
    return ToBytes(ByteView(text).subspan(page * kPageBodySize, 10));
  };

  faults_.Reset();
  for (uint32_t page = 1; page <= 31; page += 5) {
    ASSERT_THAT(first_bytes_of(page, 1), IsOkAndHolds(model_at(page)));
  }
  EXPECT_EQ(faults_.Count(FileOperation::kRead), 1);

  const Bytes newer = NoiseBytes(10, 2);
  ASSERT_OK(WriteTextStream(writer, 2, 26 * kPageBodySize, newer));
  ASSERT_OK(WriteTextStream(writer, 1, 31 * kPageBodySize, newer));
  // The old bytes are the expected answer: page 31 still belongs to owner 1, so nothing tells the
  // reader that its copy is out of date.
  EXPECT_THAT(first_bytes_of(31, 1), IsOkAndHolds(model_at(31)));
  // A page that has gone to another owner is read again, and those after it with it.
  EXPECT_THAT(first_bytes_of(26, 2), IsOkAndHolds(newer));

  ASSERT_OK(WriteTextStream(writer, 1, 36 * kPageBodySize, newer));
  // Page 36 came in with the read for page 26, before the write above, so its old bytes are served
  // until the refresh.
  EXPECT_THAT(first_bytes_of(36, 1), IsOkAndHolds(model_at(36)));
  ASSERT_OK(RefreshOpenStoreFile(reader.post_office(), kMessageIndexFile));
  EXPECT_THAT(first_bytes_of(36, 1), IsOkAndHolds(newer));
}

TEST_F(TextFileTest, TextEndsWithTheLastPage) {
  StoreFile& file = OpenText();
  const Bytes text = NoiseBytes(10);
  ASSERT_OK(WriteTextStream(file, 1, kLogicalSpaceSize - 10, text));
  // Ten bytes from 9 before the end would reach one past it. The refusal must leave the text
  // already there, as the last check shows.
  EXPECT_EQ(WriteTextStream(file, 1, kLogicalSpaceSize - 9, text), Status::kBeyondEnd);
  EXPECT_THAT(TextAt(file, 1, kLogicalSpaceSize - 9, 10), FailsWith(Status::kBeyondEnd));
  EXPECT_THAT(TextAt(file, 1, kLogicalSpaceSize - 10, 10), IsOkAndHolds(text));
}

TEST_F(TextFileTest, LastAccessLevelSyncsInEverySessionAndReportsAFailure) {
  EXPECT_THAT(OpenTextStoreFile(store_.NewHandle()), FailsWith(Status::kBadArgument));

  for (const bool read_only : {false, true}) {
    StoreFile& file = OpenText({.flags = {.read_only = read_only}});
    faults_.Reset();
    ASSERT_OK_AND_ASSIGN(TextAccess outer, BeginTextAccess(file));
    {
      // Leaving the block ends the inner level. It syncs nothing, as the outer level is still
      // open.
      ASSERT_OK_AND_ASSIGN(const TextAccess inner, BeginTextAccess(file));
      ASSERT_OK(WriteTextStream(file, 1, 0, NoiseBytes(10)));
    }
    EXPECT_EQ(faults_.Count(FileOperation::kSync), 0);

    faults_.Inject({FileOperation::kSync, kTextName});
    EXPECT_EQ(outer.EndTextAccess(), Status::kFileFailure);
    EXPECT_THAT(store_.TroubleLines().back(), testing::HasSubstr("/S=Err /E=Write"));
    // After the last level a read-only session is back to a file opened for reading, even though
    // the sync failed.
    EXPECT_EQ(file.io().file.mode().writes(), !read_only);
  }
}

}  // namespace
}  // namespace ko::test
