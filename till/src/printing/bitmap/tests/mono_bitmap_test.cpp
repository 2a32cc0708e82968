#include "printing/bitmap/mono_bitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tivra::printing {
namespace {

TEST(GreyConversion, WeighsChannelsOverWhite) {
  struct Case {
    std::uint8_t r, g, b, a, grey;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 255},  // transparent becomes white
      {255, 0, 0, 255, 76}, {0, 255, 0, 255, 149},     {0, 0, 255, 255, 29},
      {0, 0, 0, 255, 0},    {255, 255, 255, 255, 255}, {0, 0, 0, 128, 126},  // half-transparent black over white
  };
  for (const Case& c : cases)
    EXPECT_EQ(rgba_to_grey(c.r, c.g, c.b, c.a), c.grey)
        << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a);
}

TEST(GreyConversion, BufferIgnoresTrailingPartialPixel) {
  const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 0, 0, 0, 9, 9, 9};
  EXPECT_EQ(rgba_buffer_to_grey(rgba), (std::vector<std::uint8_t>{76, 255}));
}

TEST(Threshold, BelowOneTwentyEightIsBlack) {
  EXPECT_EQ(threshold_dots(std::vector<std::uint8_t>{0, 127, 128, 255}), (std::vector<std::uint8_t>{1, 1, 0, 0}));
}

TEST(Pack, MostSignificantBitIsLeftmostAndTailBitsAreClear) {
  // 10 dots a row: the second byte carries two dots and six clear bits.
  std::vector<std::uint8_t> dots(20, 0);
  dots[0] = 1;       // row 0, dot 0 -> 0x80 of byte 0
  dots[9] = 1;       // row 0, dot 9 -> 0x40 of byte 1
  dots[10 + 7] = 1;  // row 1, dot 7 -> 0x01 of byte 0
  const MonoBitmap bm = pack_1bpp(dots, 10, 2);
  EXPECT_EQ(bm.width_bytes, 2);
  EXPECT_EQ(bm.height, 2);
  EXPECT_EQ(bm.bytes, (std::vector<std::uint8_t>{0x80, 0x40, 0x01, 0x00}));
}

TEST(Pack, OnePassMatchesThresholdThenPack) {
  std::vector<std::uint8_t> rgba;
  for (int i = 0; i < 13 * 5; ++i)
    rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(i * 11),
                             static_cast<std::uint8_t>(i * 5), static_cast<std::uint8_t>(i % 3 ? 255 : i * 9)});
  const std::vector<std::uint8_t> grey = rgba_buffer_to_grey(rgba);
  for (std::size_t i = 0; i < grey.size(); ++i) {
    const std::uint8_t* p = &rgba[i * 4];
    ASSERT_EQ(grey[i], rgba_to_grey(p[0], p[1], p[2], p[3])) << i;  // the opaque shortcut is exact
  }
  const MonoBitmap one = threshold_and_pack(grey, 13, 5), two = pack_1bpp(threshold_dots(grey), 13, 5);
  EXPECT_EQ(one.bytes, two.bytes);
  EXPECT_EQ(one.width_bytes, two.width_bytes);
}

// The packing reads eight greys at a time: every grey at every place in a
// group, whole groups and a partial one at the row's end, and short input.
TEST(Pack, OnePassMatchesAtEveryPlaceOfEveryGroup) {
  std::vector<std::uint8_t> grey;
  std::uint32_t seed = 12345;
  for (int i = 0; i < 256 * 8; ++i) {
    grey.push_back(static_cast<std::uint8_t>(i / 8));  // each grey once at each place
    seed = seed * 1103515245u + 12345u;
    grey.push_back(static_cast<std::uint8_t>(seed >> 24));
  }
  for (std::size_t width : {8u, 16u, 21u, 576u, 583u}) {
    const std::size_t height = grey.size() / width;
    for (std::size_t rows : {height, height + 2}) {  // two rows past the input stay white
      const MonoBitmap one = threshold_and_pack(grey, width, rows);
      const MonoBitmap two = pack_1bpp(threshold_dots(std::span(grey).first(height * width)), width, rows);
      EXPECT_EQ(one.bytes, two.bytes) << width << " x " << rows;
    }
  }
}

TEST(Pack, PaperWidthsGiveTheirRowLengths) {
  EXPECT_EQ(pack_1bpp(std::vector<std::uint8_t>(576, 1), 576, 1).width_bytes, 72);
  EXPECT_EQ(pack_1bpp(std::vector<std::uint8_t>(384, 1), 384, 1).width_bytes, 48);
  EXPECT_EQ(pack_1bpp({}, 0, 0).bytes.size(), 0u);
}

std::vector<std::string> dither_rows(std::uint8_t grey, std::size_t w, std::size_t h) {
  const std::vector<std::uint8_t> dots = dither_floyd_steinberg(std::vector<std::uint8_t>(w * h, grey), w, h);
  std::vector<std::string> rows;
  for (std::size_t y = 0; y < h; ++y) {
    std::string row;
    for (std::size_t x = 0; x < w; ++x) row += dots[y * w + x] ? '1' : '0';
    rows.push_back(row);
  }
  return rows;
}

TEST(Dither, FlatGreysOfEightByFour) {
  using Rows = std::vector<std::string>;
  EXPECT_EQ(dither_rows(127, 8, 4), (Rows{"10101010", "01010101", "10101010", "01010101"}));
  EXPECT_EQ(dither_rows(128, 8, 4), (Rows{"01010101", "10101010", "01010101", "10101010"}));
  EXPECT_EQ(dither_rows(0, 8, 4), (Rows{"11111111", "11111111", "11111111", "11111111"}));
  EXPECT_EQ(dither_rows(255, 8, 4), (Rows{"00000000", "00000000", "00000000", "00000000"}));
  EXPECT_EQ(dither_rows(192, 8, 4), (Rows{"00000000", "01010101", "00000000", "01010100"}));
}

TEST(Dither, SharesTruncateTowardZeroForNegativeErrors) {
  // 200 leaves -55 for a white dot: the right neighbour gets -55*7/16 = -24
  // (flooring would give -25), so 152 becomes 128 and stays white.
  const std::vector<std::uint8_t> dots = dither_floyd_steinberg(std::vector<std::uint8_t>{200, 152}, 2, 1);
  EXPECT_EQ(dots, (std::vector<std::uint8_t>{0, 0}));
}

}  // namespace
}  // namespace tivra::printing
