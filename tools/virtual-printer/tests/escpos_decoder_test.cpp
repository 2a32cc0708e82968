/*
 * Feeds hand-written ESC/POS bytes to the decoder and checks the paper and the lists it hands
 * back. feed() takes a job in pieces and returns the status requests completed by that piece;
 * finish() ends the job and returns everything collected, so it comes last. A separate table
 * checks the status byte for each state and request number.
 */
#include "escpos_decoder.h"

#include <gtest/gtest.h>

namespace vprinter {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Paper holds one byte per dot, row by row: 0 where a dot is printed, 255 where it is blank. There
// is no range check, so assert the height before reading a row.
std::uint8_t dot(const Paper& p, std::uint32_t x, std::uint32_t y) { return p.dots[y * p.width + x]; }

TEST(Decoder, PrefixInitialiseAndCentredRaster) {
  Decoder d(64);
  // The raster is 1 byte wide and 2 rows high: 0x80 prints the leftmost dot of row 0 and 0x01 the
  // rightmost dot of row 1, at 28 + 7 = 35.
  const Bytes job = concat(
      {Bytes(1736, 0), {0x1B, 0x40, 0x1B, 0x61, 0x01}, {0x1D, 0x76, 0x30, 0x00, 0x01, 0x00, 0x02, 0x00, 0x80, 0x01}});
  EXPECT_TRUE(d.feed(job).empty());
  const DecodedJob out = d.finish();
  EXPECT_EQ(out.leading_zeros, 1736u);
  EXPECT_EQ(out.initialisations, 1);
  EXPECT_EQ(out.raster_bands, 1);
  EXPECT_TRUE(out.problems.empty());
  ASSERT_EQ(out.paper.height, 2u);
  // An 8-dot image centred on 64 dots starts at x = 28.
  EXPECT_EQ(dot(out.paper, 28, 0), 0);
  EXPECT_EQ(dot(out.paper, 29, 0), 255);
  EXPECT_EQ(dot(out.paper, 35, 1), 0);
  EXPECT_EQ(dot(out.paper, 34, 1), 255);
}

TEST(Decoder, StatusRequestsAreFoundAcrossReadsButNotInsideImages) {
  Decoder d(64);
  // A raster row that happens to hold 10 04 01 is image data, not a request.
  EXPECT_TRUE(d.feed(Bytes{0x1D, 0x76, 0x30, 0x00, 0x03, 0x00, 0x01, 0x00, 0x10, 0x04, 0x01}).empty());
  // The request is cut after 10 04, so the decoder must hold both bytes until the next read brings
  // the 02.
  EXPECT_TRUE(d.feed(Bytes{0x10, 0x04}).empty());
  EXPECT_EQ(d.feed(Bytes{0x02, 0x10, 0x04, 0x04}), (std::vector<int>{2, 4}));
  const DecodedJob out = d.finish();
  EXPECT_EQ(out.status_requests, (std::vector<int>{2, 4}));
}

TEST(Decoder, FeedsCutsBarcodesDrawerAndText) {
  Decoder d(384);
  // GS k appears in both its forms: 0x49 with a length byte (6), and 0x02 with data ended by a
  // zero byte.
  const Bytes job = concat({
      {0x1B, 0x40},
      {'H', 'i', 0x0A},
      {0x1B, 0x64, 0x02},
      {0x1D, 0x68, 0x32, 0x1D, 0x77, 0x02, 0x1D, 0x48, 0x02, 0x1D, 0x6B, 0x49, 0x06, '{', 'B', 'A', '{', '{', '1'},
      {0x1D, 0x6B, 0x02, '4', '0', '0', '6', 0x00},
      {0x1B, 0x70, 0x00, 0x19, 0xFA},
      {0x1B, 0x64, 0x04, 0x1D, 0x56, 0x42, 0x03},
      {0x1D, 0x56, 0x00},
  });
  (void)d.feed(job);
  const DecodedJob out = d.finish();
  EXPECT_EQ(out.text_lines, (std::vector<std::string>{"Hi"}));
  // The 3 fed by the partial cut shows up only in its event, not in this list.
  EXPECT_EQ(out.feeds, (std::vector<int>{2, 4}));
  ASSERT_EQ(out.barcodes.size(), 2u);
  EXPECT_EQ(out.barcodes[0].symbology, "CODE128");
  EXPECT_EQ(out.barcodes[0].data, "{BA{{1");
  EXPECT_EQ(out.barcodes[1].symbology, "EAN13");
  EXPECT_EQ(out.barcodes[1].data, "4006");
  EXPECT_EQ(out.drawer_kicks, 1);
  EXPECT_EQ(out.cuts, 2);
  EXPECT_EQ(out.events.back(), "full cut");
  EXPECT_EQ(out.events[out.events.size() - 2], "partial cut after feeding 3");
  EXPECT_TRUE(out.problems.empty());
  // 0x32 sets a barcode height of 50 dots, and 2 + 4 fed lines at 30 dots each add 180.
  EXPECT_GT(out.paper.height, 50u + 30 * 6);
}

TEST(Decoder, ReportsWhatItCannotRead) {
  Decoder d(64);
  (void)d.feed(Bytes{0x1B, 0x01, 0x07, 0x1D, 0x76, 0x30, 0x00, 0x02, 0x00, 0x05, 0x00, 0xFF});
  const DecodedJob out = d.finish();
  // The image header announces 2 x 5 = 10 data bytes but one follows, so 8 header bytes and that
  // one remain: 9.
  ASSERT_EQ(out.problems.size(), 3u);
  EXPECT_EQ(out.problems[0], "unknown ESC 01");
  EXPECT_EQ(out.problems[1], "stray control byte 07");
  EXPECT_EQ(out.problems[2], "the job ended inside a command (9 bytes left)");
}

TEST(StatusByte, StatesAnswerWithValidBytes) {
  struct Case {
    const char* state;
    int n;
    std::uint8_t byte;
  };
  const Case cases[] = {{"ok", 1, 0x12},        {"ok", 2, 0x12},         {"ok", 3, 0x12},
                        {"ok", 4, 0x12},        {"paper-out", 1, 0x1A},  {"paper-out", 2, 0x32},
                        {"paper-out", 4, 0x7E}, {"cover-open", 1, 0x1A}, {"cover-open", 2, 0x16},
                        {"cover-open", 4, 0x12}};
  for (const Case& c : cases) {
    EXPECT_EQ(status_byte(c.state, c.n), c.byte) << c.state << " " << c.n;
    // Mask 0x93 keeps bits 0, 1, 4 and 7, which are the same in every state: 0x7E & 0x93 is 0x12.
    EXPECT_EQ(status_byte(c.state, c.n) & 0x93, 0x12);
  }
}

}  // namespace
}  // namespace vprinter
