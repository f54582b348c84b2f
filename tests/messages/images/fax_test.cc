// netpbm is the outside judge here: it codes the faxes, and decodes the PCX that we make of them.

#include <array>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "api/caller_handle.h"
#include "messages/images/pcx_image_stream.h"
#include "support/api_fixture.h"

namespace ko::test {
namespace {

// Packed as in a PBM file: 1 is black.
struct Picture {
  // Has to be a multiple of 8, because a row is width / 8 bytes.
  uint32_t width;
  std::vector<std::string> rows = {};

  // The leftmost pixel is the highest bit: x = 10 sets 0x20 in the second byte.
  void AddRow(const std::function<bool(uint32_t x)>& is_black) {
    std::string& row = rows.emplace_back(width / 8, '\0');
    for (uint32_t x = 0; x < width; ++x) {
      if (is_black(x)) row[x / 8] = static_cast<char>(row[x / 8] | 0x80 >> x % 8);
    }
  }

  // The rows are whole bytes already, so they follow the text header without padding.
  std::string Pbm() const {
    std::string file = "P4\n" + std::to_string(width) + ' ' + std::to_string(rows.size()) + '\n';
    for (const std::string& row : rows) file += row;
    return file;
  }
};

// Every code word occurs: the edge of the first rows moves by 1, and then by 64.
Picture TestPage(uint32_t width) {
  Picture page{width};
  // Each edge gives two rows, black then white and white then black, so both colours get the same
  // run lengths. At width 1728 there are 65 edges from 0 to 64 and 26 more up to 1728, which makes
  // 182 rows.
  for (uint32_t edge = 0; edge <= width; edge += edge < 64 ? 1 : 64) {
    page.AddRow([&](uint32_t x) { return x < edge; });
    page.AddRow([&](uint32_t x) { return x >= edge; });
  }
  // The seed is the width, so a page of a given width has the same noise in each run.
  std::mt19937 random(width);
  for (uint32_t y = 0; y < 48; ++y) {
    // Eight patterned rows are followed by four white ones, and 16 pixels in each 97 stay white,
    // which mixes long runs with short ones.
    page.AddRow([&](uint32_t x) { return y % 12 < 8 && x % 97 > 15 && (x / 3 + y / 2) % 4 == 0; });
  }
  for (uint32_t y = 0; y < 24; ++y) page.AddRow([&](uint32_t) { return random() % 2 == 0; });
  return page;
}

// The header stores the last column and row, not the sizes, hence the minus 1. The second colour
// is white, so a 1 bit is a white pixel. The tests use encoding 3 for a fax and 1 for PCX runs.
// The bytes per line at offset 66 stay 0 unless a test sets them.
std::string FaxHeader(uint32_t width, size_t height, char encoding) {
  std::string header(KO_PCX_HEADER_SIZE, '\0');
  header.replace(0, 4, {10, 5, encoding, 1});
  StoreU16(AsMutableBytes(header), 8, static_cast<uint16_t>(width - 1));
  StoreU16(AsMutableBytes(header), 10, static_cast<uint16_t>(height - 1));
  header.replace(19, 3, "\xFF\xFF\xFF");
  header[65] = 1;
  return header;
}

// From rows that end-of-line codes separate to rows that start on a byte.
std::string WithoutLineEnds(const std::string& g3, size_t row_count) {
  const std::string line_end = "000000000001";
  std::string bits;
  for (const char byte : g3) {
    for (int bit = 7; bit >= 0; --bit) bits += (byte >> bit & 1) != 0 ? '1' : '0';
  }
  std::string rows;
  // The fax begins with an end-of-line code, so the first row starts at bit 12.
  for (size_t start = line_end.size(); row_count-- > 0;) {
    // The match is eleven zeros right before a one, so zeros that end the last code of a row stay
    // with that row.
    const size_t end = bits.find(line_end, start);
    std::string row = bits.substr(start, end - start);
    // The row is filled with zero bits to a whole byte: 13 bits become 16.
    row.resize((row.size() + 7) / 8 * 8, '0');
    for (size_t i = 0; i < row.size(); i += 8) {
      rows += static_cast<char>(std::stoi(row.substr(i, 8), nullptr, 2));
    }
    start = end + line_end.size();
  }
  return rows;
}

// Needed because a 1 is black in a PBM file and white in the rows of an image.
std::string Inverted(std::string bytes) {
  for (char& byte : bytes) byte = static_cast<char>(~byte);
  return bytes;
}

class FaxTest : public MailTest {
 protected:
  std::string Filtered(const std::string& command, const std::string& input) {
    temp_.Write("in", input);
    // The brackets make the redirections apply to a whole pipeline. The two files are used again
    // by the next call, so the result is read back at once.
    const std::string line = "(" + command + ") <'" + temp_.PathOf("in") + "' >'" +
                             temp_.PathOf("out") + "' 2>/dev/null";
    EXPECT_EQ(std::system(line.c_str()), 0) << line;
    return temp_.Read("out");
  }
  // The option keeps the width of the page, which pbmtog3 would otherwise bring to that of a
  // standard fax.
  std::string StoredFax(const Picture& page) {
    const std::string g3 = Filtered("pbmtog3 -nofixedwidth", page.Pbm());
    return FaxHeader(page.width, page.rows.size(), 3) + WithoutLineEnds(g3, page.rows.size());
  }
  std::string PbmOf(const std::string& pcx) {
    return Filtered("pcxtoppm | ppmtopgm | pgmtopbm -threshold", pcx);
  }

  // The items of the message as Bob finds them.
  ApiHandle Received(const std::string& stored, uint32_t format = KO_FORMAT_FAX) {
    RequireOk(
        SendMail(ann_, {.subject = "Fax", .to = {kBob}, .items = {{"Page", stored, format}}}));
    ApiHandle inbox = OpenInbox(bob_);
    // The message just sent is the last one, so a test can call this repeatedly and get the new
    // items each time.
    KoLast(inbox);
    return bob_.OpenUnder(std::move(inbox), KO_TYPE_ITEMS);
  }

  static ApiHandle OpenImage(KoHandle items) { return ApiHandle(KoOpenPCX(items), KoClosePCX); }
  // The buffer is cut to the count that the call reports, so an empty string means that nothing
  // was delivered.
  static std::string Read(KoHandle image, uint32_t operation, uint32_t room = 5000) {
    std::string bytes(room, '?');
    bytes.resize(KoReadPCX(image, operation, room, bytes.data()));
    return bytes;
  }
  // For a save, the buffer argument is the path of the file to write, and the result is an error
  // code instead of a count.
  KoError Save(KoHandle image, uint32_t operation = KO_PCX_SAVE) {
    return static_cast<KoError>(KoReadPCX(image, operation, 0, temp_.PathOf("saved").data()));
  }
};

TEST_F(FaxTest, G3PageComesBackAsThePixelsThatWentIn) {
  // One make-up code covers at most 2560 pixels, so the two widest pages need several for a full
  // row: 2624 is 2560 + 64, and 5312 is 2560 + 2560 + 192.
  for (const uint32_t width : {8U, 1728U, 2624U, 5312U}) {
    SCOPED_TRACE(width);
    const Picture page = TestPage(width);
    const std::string stored = StoredFax(page);
    const ApiHandle items = Received(stored);
    const std::string pcx = ReadItem(items, KO_FORMAT_FAX);
    EXPECT_TRUE(PbmOf(pcx) == page.Pbm());
    // The size is that of the stored fax, not of the PCX that a reader gets.
    EXPECT_EQ(items.Number(KO_ATTR_ITEM_SIZE), stored.size());

    const ApiHandle image = OpenImage(items);
    EXPECT_EQ(Read(image, KO_PCX_READ_HEADER), pcx.substr(0, KO_PCX_HEADER_SIZE));
    for (const std::string& row : page.rows) ASSERT_EQ(Read(image, KO_PCX_READ_ROW), Inverted(row));
    EXPECT_EQ(Read(image, KO_PCX_READ_ROW), "");

    // The reader is at the end by now, and the saved file must still hold the image from its
    // start.
    EXPECT_EQ(Save(image), KO_OK);
    EXPECT_TRUE(temp_.Read("saved") == pcx);
    // For a fax, the stored form is saved without the PCX header.
    EXPECT_EQ(Save(image, KO_PCX_SAVE_STORED), KO_OK);
    EXPECT_TRUE(temp_.Read("saved") == stored.substr(KO_PCX_HEADER_SIZE));
    EXPECT_EQ(KoGetAttribute(items, KO_ATTR_ITEM_FILE, temp_.PathOf("exported").data()), KO_OK);
    EXPECT_TRUE(temp_.Read("exported") == pcx);
  }
}

TEST_F(FaxTest, BlocksAreWholeAndASeekMovesOnlyTheReader) {
  const std::string stored = StoredFax(TestPage(1728));
  const ApiHandle items = Received(stored);
  const std::string pcx = ReadItem(items, KO_FORMAT_FAX);
  const ApiHandle image = OpenImage(items);
  const auto size = static_cast<uint32_t>(stored.size());

  // Rows come only after the header, and a block is not cut to fit: 100 bytes cannot take the
  // header.
  EXPECT_EQ(Read(image, KO_PCX_READ_ROW), "");
  EXPECT_EQ(Read(image, KO_PCX_READ_BLOCK, 100), "");
  // The first block is the header alone, so a buffer of just that size will do.
  std::string read = Read(image, KO_PCX_READ_BLOCK, KO_PCX_HEADER_SIZE);
  EXPECT_EQ(KoTellPCX(image), KO_PCX_HEADER_SIZE);
  EXPECT_EQ(Read(image, KO_PCX_READ_HEADER), "");
  // The next block has 4096 bytes. A buffer one byte short gets nothing, and nothing is skipped,
  // as the comparison with the whole PCX shows.
  EXPECT_EQ(Read(image, KO_PCX_READ_BLOCK, 4095), "");
  for (std::string block; !(block = Read(image, KO_PCX_READ_BLOCK)).empty(); read += block) {
    EXPECT_EQ(block.size(), std::min<size_t>(4096, pcx.size() - read.size()));
  }
  EXPECT_TRUE(read == pcx);
  // Positions count bytes of the stored fax, although the blocks delivered PCX.
  EXPECT_EQ(KoTellPCX(image), size);
  EXPECT_EQ(KoReadPCX(image, 2, 0, nullptr), 0xFFFFU);

  // The header is no place to seek to, nor is anything past the end.
  EXPECT_EQ(KoSeekPCX(image, 127), KO_ERR_FAILED);
  EXPECT_EQ(KoSeekPCX(image, size + 1), KO_ERR_FAILED);
  EXPECT_EQ(KoSeekPCX(image, KO_PCX_HEADER_SIZE), KO_OK);
  // A row takes 1728 / 8 = 216 bytes. With room for 215 it is not delivered but kept for the next
  // call, which gets the first row of the page, all white.
  EXPECT_EQ(Read(image, KO_PCX_READ_ROW, 215), "");
  EXPECT_EQ(Read(image, KO_PCX_READ_ROW), std::string(216, '\xFF'));
  const uint32_t second_row = KoTellPCX(image);

  const ApiHandle other = OpenImage(items);
  // The seek comes before the header is read, and reading the header does not undo it: the row
  // that follows is the second one, all black.
  EXPECT_EQ(KoSeekPCX(other, second_row), KO_OK);
  Read(other, KO_PCX_READ_HEADER);
  EXPECT_EQ(Read(other, KO_PCX_READ_ROW), std::string(216, '\0'));
  const std::string block = Read(other, KO_PCX_READ_BLOCK);
  // Even with the reader at the end of the stored fax, the next block is not empty.
  EXPECT_EQ(KoSeekPCX(other, size), KO_OK);
  EXPECT_NE(Read(other, KO_PCX_READ_BLOCK), "");
}

TEST_F(FaxTest, HeaderIsAdjustedAndDoubledRowsComeTwice) {
  // One white row: make-up 1664 and terminating 40. Then an end-of-line code, and a row never seen.
  std::string stored = FaxHeader(1701, 1, 3) + std::string("\x60\xA4\x00\x10\x60\xA4", 6);
  stored[64] = 1;
  // The width is rounded up from 1701 to 1704, which is 213 bytes per line, and one row doubled
  // gives a height of 2.
  std::string header = FaxHeader(1704, 2, 1);
  StoreU16(AsMutableBytes(header), 66, 213);
  // Three runs of 63 bytes and one of 24, as 0xD8 is 0xC0 + 24, make up the 213 white bytes.
  const std::string row = "\xFF\xFF\xFF\xFF\xFF\xFF\xD8\xFF";
  const ApiHandle items = Received(stored);
  EXPECT_EQ(ReadItem(items, KO_FORMAT_FAX), header + row + row);

  const ApiHandle image = OpenImage(items);
  Read(image, KO_PCX_READ_HEADER);
  uint16_t doubles = 0;
  KoReadPCX(image, KO_PCX_GET_DOUBLING, 0, &doubles);
  EXPECT_EQ(doubles, 1);
  // Read by itself, the row comes once; the doubling value tells the caller to show it twice.
  for (const size_t length : {213U, 0U, 0U}) EXPECT_EQ(Read(image, KO_PCX_READ_ROW).size(), length);
}

TEST_F(FaxTest, PcxFileIsLoadedAndSavedAgainUnlessItIsNoFaxPage) {
  const ApiHandle message = Compose(ann_, {});
  const ApiHandle items = ann_.Open(KO_TYPE_ITEMS, message);
  RequireOk(KoCreate(items, "Page"));
  const ApiHandle image = OpenImage(items);
  const auto load = [&](const std::string& file) {
    temp_.Write("page.pcx", file);
    // Load is called on the object behind the handle, with the item still empty.
    return ObjectBehind<PcxImageStream>(image)->Load(temp_.PathOf("page.pcx"));
  };
  const Picture page = TestPage(1728);
  const std::string pcx = Filtered("ppmtopcx", page.Pbm());

  // Refused in turn are a file shorter than the header, a page 8 pixels wider than 1728 and a page
  // in fax encoding. After these the image still has nothing to save.
  EXPECT_EQ(load(pcx.substr(0, 127)), ApiError::kFailed);
  EXPECT_EQ(load(Filtered("ppmtopcx", TestPage(1736).Pbm())), ApiError::kBadFile);
  EXPECT_EQ(load(StoredFax(page)), ApiError::kBadFile);
  EXPECT_EQ(Save(image), KO_ERR_FAILED);
  ASSERT_EQ(load(pcx), ApiError::kOk);
  EXPECT_EQ(items.Number(KO_ATTR_ITEM_CLASS), KO_CLASS_FAX);
  Read(image, KO_PCX_READ_HEADER);
  EXPECT_EQ(Read(image, KO_PCX_READ_ROW).size(), 216U);
  EXPECT_EQ(Save(image), KO_OK);
  EXPECT_TRUE(PbmOf(temp_.Read("saved")) == page.Pbm());
}

// A byte from 0xC0 up gives the length of a run in its low six bits, so 0xC7 itself has to be
// written as a run of one, 0xC1 0xC7. The explicit length of 9 keeps the zero byte in the string.
TEST_F(FaxTest, StoredPcxComesBackAsStoredHoweverOddItsHeader) {
  // The first row is 2 bytes of 0xAA, the second 0x41 and 0xC7; runs of no length come first.
  const std::string rows("\xC0\x55\xC2\xAA\xC0\x00\x41\xC1\xC7", 9);
  std::string header = FaxHeader(16, 1, 1);
  header[66] = 2;
  StoreU16(AsMutableBytes(header), 6, 5);  // above Ymax
  const std::string stored = header + rows;
  const ApiHandle items = Received(stored);
  EXPECT_EQ(ReadItem(items, KO_FORMAT_FAX), stored);
  EXPECT_EQ(KoGetAttribute(items, KO_ATTR_ITEM_FILE, temp_.PathOf("exported").data()), KO_OK);
  EXPECT_EQ(temp_.Read("exported"), stored);

  const ApiHandle image = OpenImage(items);
  EXPECT_EQ(Read(image, KO_PCX_READ_BLOCK), header);
  EXPECT_EQ(Read(image, KO_PCX_READ_BLOCK), rows);
  // Unlike a fax, a stored PCX is saved together with its header.
  EXPECT_EQ(Save(image, KO_PCX_SAVE_STORED), KO_OK);
  EXPECT_EQ(temp_.Read("saved"), stored);
  // A second image starts again at the header, since the first has used up its data as blocks.
  const ApiHandle rows_image = OpenImage(items);
  Read(rows_image, KO_PCX_READ_HEADER);
  EXPECT_EQ(Read(rows_image, KO_PCX_READ_ROW), "\xAA\xAA");
  EXPECT_EQ(Read(rows_image, KO_PCX_READ_ROW), "\x41\xC7");
  EXPECT_EQ(Read(rows_image, KO_PCX_READ_ROW), "");

  // So do runs of no length that could make one row of all the data.
  std::string flood = header;
  // These 20000 bytes produce no pixel, yet they have to come back unchanged in front of the two
  // real rows.
  for (int run = 0; run < 5000; ++run) flood.append("\xC0\x55\xC0\xAA");
  flood += rows;
  EXPECT_TRUE(ReadItem(Received(flood), KO_FORMAT_FAX) == flood);

  // Without a length, a line ends the image at once.
  std::string no_lines = FaxHeader(8, 1, 1) + "\x41";
  EXPECT_EQ(ReadItem(Received(no_lines), KO_FORMAT_FAX), no_lines.substr(0, KO_PCX_HEADER_SIZE));
}

TEST_F(FaxTest, DoubledHeightTakesTheSixteenBitsOfItsFieldHoweverOdd) {
  // One white row, as above.
  const std::string row = "\xFF\xFF\xFF\xFF\xFF\xFF\xD8\xFF";
  // The new last line is y_min + 2 * height - 1, kept to 16 bits. For 3 and 0 the height is -2,
  // which gives -2 or 65534; for 0 and 39999 it is 40000, and 79999 - 65536 is 14463.
  for (const auto& [y_min, y_max, doubled_y_max] :
       {std::array<uint16_t, 3>{3, 0, 65534}, {0, 39999, 14463}}) {
    std::string stored = FaxHeader(1701, 1, 3) + std::string("\x60\xA4\x00\x10", 4);
    stored[64] = 1;
    StoreU16(AsMutableBytes(stored), 6, y_min);
    StoreU16(AsMutableBytes(stored), 10, y_max);
    const std::string pcx = ReadItem(Received(stored), KO_FORMAT_FAX);
    // The number of rows follows from the data and not from the header: one row, given twice.
    ASSERT_EQ(pcx.size(), KO_PCX_HEADER_SIZE + 2 * row.size());
    EXPECT_EQ(LoadU16(AsBytes(pcx), 6), y_min);
    EXPECT_EQ(LoadU16(AsBytes(pcx), 10), doubled_y_max);
    EXPECT_EQ(pcx.substr(KO_PCX_HEADER_SIZE), row + row);
  }
}

TEST_F(FaxTest, HeadersWhoseRowsCannotBeReadDoNotOpenAndFailuresAreNotTakenForTheEnd) {
  // Three headers are tried: one byte too short, a first column of 9 behind the last column of 7,
  // and 8193 bytes per line.
  std::string backwards = FaxHeader(8, 1, 3);
  backwards[4] = 9;
  std::string too_wide = FaxHeader(8, 1, 1);
  StoreU16(AsMutableBytes(too_wide), 66, 8193);
  for (const std::string& stored : {std::string(127, '\1'), backwards, too_wide}) {
    const ApiHandle items = Received(stored);
    EXPECT_EQ(KoItemOpen(items, KO_FORMAT_FAX, KO_ITEM_READ), nullptr);
    EXPECT_EQ(Read(OpenImage(items), KO_PCX_READ_HEADER), "");
  }
  // A fax stored as a plain file is not saved as an image.
  EXPECT_EQ(Save(OpenImage(Received(FaxHeader(8, 1, 3), KO_FORMAT_FILE))), KO_ERR_FAILED);

  // With one byte per line, each x is a row of its own, so saving takes many reads and writes.
  std::string long_fax = FaxHeader(8, 1, 1) + std::string(300000, 'x');
  long_fax[66] = 1;
  const ApiHandle items = Received(long_fax);
  const ApiHandle image = OpenImage(items);
  // The second write and those after it find the disk full, so the start of the file is written
  // before the save fails.
  faults_.Inject({FileOperation::kWrite, "saved", 2, kLasting, FaultEffect::kFullDisk});
  EXPECT_EQ(Save(image), KO_ERR_SHORT_WRITE);
  // The write fault is cleared first, so the next failure can come only from reading. A failed
  // read must give an error and not pass for the end of the image.
  faults_.Reset();
  faults_.Inject({.operation = FileOperation::kRead, .file = "qvpoms", .times = kLasting});
  EXPECT_EQ(Save(image), KO_ERR_FAILED);
}

}  // namespace
}  // namespace ko::test
