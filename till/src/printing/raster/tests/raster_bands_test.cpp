/*
 * Checks the encoder's output byte by byte: where bands are cut, what their headers say, and how
 * data of the wrong length is padded or dropped. Expected headers come from a local helper, so a
 * test names only a band's width and height.
 */
#include "printing/raster/raster_bands.h"

#include <gtest/gtest.h>

#include <numeric>

namespace tivra::printing {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes header(std::uint16_t w, std::uint16_t h) {
  return {0x1D,
          0x76,
          0x30,
          0x00,
          static_cast<std::uint8_t>(w & 255),
          static_cast<std::uint8_t>(w >> 8),
          static_cast<std::uint8_t>(h & 255),
          static_cast<std::uint8_t>(h >> 8)};
}

TEST(RasterBands, SeventyTwoByOneHundredGivesFiveBands) {
  Bytes rows(72 * 100);
  // The values wrap at 256 and a band is 1728 bytes, so each band starts 192 further on (modulo
  // 256) than the one before; a neighbour's rows in its place would not match.
  std::iota(rows.begin(), rows.end(), 0);
  const Bytes out = raster_to_escpos(rows, 72, 100);
  ASSERT_EQ(out.size(), 72u * 100 + 5 * 8);
  std::size_t at = 0;
  for (int band = 0; band < 5; ++band) {
    // 1728 / 72 is 24 rows, so 100 rows make four full bands and one of 4.
    const std::uint16_t h = band < 4 ? 24 : 4;
    EXPECT_EQ(Bytes(out.begin() + at, out.begin() + at + 8), header(72, h)) << band;
    at += 8;
    EXPECT_TRUE(std::equal(out.begin() + at, out.begin() + at + 72 * h, rows.begin() + band * 24 * 72));
    at += 72 * h;
  }
}

TEST(RasterBands, ReceiptWidthsFillAFullBandOfSeventeenThirtySixBytes) {
  EXPECT_EQ(raster_to_escpos(Bytes(72 * 24, 0xFF), 72, 24).size(), 1736u);
  EXPECT_EQ(raster_to_escpos(Bytes(48 * 36, 0xFF), 48, 36).size(), 1736u);
  // One row past a full band costs a second header and its own 48 bytes.
  EXPECT_EQ(raster_to_escpos(Bytes(48 * 37, 0xFF), 48, 37).size(), 1736u + 8 + 48);
}

TEST(RasterBands, EmptyBitmapsGiveNothing) {
  EXPECT_TRUE(raster_to_escpos(Bytes(10, 1), 0, 5).empty());
  EXPECT_TRUE(raster_to_escpos(Bytes(10, 1), 5, 0).empty());
}

TEST(RasterBands, ShortDataIsPaddedWhiteAndExtraDataIsNotSent) {
  // Three bytes are one and a half rows, so the padding starts in the middle of a row.
  const Bytes shortened = raster_to_escpos(Bytes{0xAA, 0xBB, 0xCC}, 2, 3);
  Bytes expected = header(2, 3);
  expected.insert(expected.end(), {0xAA, 0xBB, 0xCC, 0, 0, 0});
  EXPECT_EQ(shortened, expected);

  const Bytes longer = raster_to_escpos(Bytes{1, 2, 3, 4, 5, 6, 7}, 2, 2);
  expected = header(2, 2);
  expected.insert(expected.end(), {1, 2, 3, 4});
  EXPECT_EQ(longer, expected);
}

TEST(RasterBands, RowsWiderThanABandGoOneToABand) {
  const Bytes out = raster_to_escpos(Bytes(2000 * 2, 0x0F), 2000, 2);
  ASSERT_EQ(out.size(), 2 * (8 + 2000u));
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), header(2000, 1));
  // The second header follows 8 + 2000 bytes, directly after the first row.
  EXPECT_EQ(Bytes(out.begin() + 2008, out.begin() + 2016), header(2000, 1));
}

}  // namespace
}  // namespace tivra::printing
