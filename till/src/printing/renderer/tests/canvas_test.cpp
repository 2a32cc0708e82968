#include "printing/renderer/canvas.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <vector>

namespace tivra::printing {
namespace {

// The colour canvas the grey one stands for: RGBA pixels blended one by one
// with blend_glyph_pixel, then grey, threshold and packing.
struct ReferenceCanvas {
  std::uint32_t width, height;
  std::vector<std::uint8_t> rgba;
  ReferenceCanvas(std::uint32_t w, std::uint32_t h) : width(w), height(h), rgba(std::size_t{w} * h * 4, 255) {}

  void draw_glyph(const CachedGlyph& glyph, std::int32_t x0, std::int32_t y0) {
    for (int r = 0; r < glyph.rows; ++r)
      for (int c = 0; c < glyph.width; ++c) {
        const std::size_t i = static_cast<std::size_t>(r) * glyph.width + c;
        std::uint32_t argb = std::uint32_t{glyph.pixels[i]} << 24;
        if (glyph.colour) {
          const std::uint8_t* p = &glyph.pixels[i * 4];
          argb = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
        }
        blend_glyph_pixel(rgba.data(), rgba.size(), width, x0 + c, y0 + r, argb);
      }
  }
  MonoBitmap dots() const { return threshold_and_pack(rgba_buffer_to_grey(rgba), width, height); }
};

std::uint32_t next(std::uint32_t& seed) { return seed = seed * 1103515245u + 12345u; }

// A glyph of coverages: mostly empty and full, the rest every shade.
CachedGlyph coverage_glyph(int width, int rows, std::uint32_t& seed) {
  CachedGlyph g;
  g.width = width;
  g.rows = rows;
  for (int i = 0; i < width * rows; ++i) {
    const std::uint32_t n = next(seed) >> 16;
    g.pixels.push_back(n % 4 == 0 ? 0 : n % 4 == 1 ? 255 : static_cast<std::uint8_t>(n >> 3));
  }
  return g;
}

CachedGlyph colour_glyph(int width, int rows, std::uint32_t& seed) {
  CachedGlyph g;
  g.width = width;
  g.rows = rows;
  g.colour = true;
  for (int i = 0; i < width * rows * 4; ++i) g.pixels.push_back(static_cast<std::uint8_t>(next(seed) >> 24));
  return g;
}

// Overlapping glyphs, some over every edge and some off the canvas: each
// pixel is blended over whatever grey the glyphs before it left.
TEST(Canvas, BlackTextGivesTheDotsOfTheColourCanvas) {
  std::uint32_t seed = 7;
  const std::uint32_t width = 61, height = 37;
  Canvas canvas(width, height);
  ReferenceCanvas reference(width, height);
  for (int k = 0; k < 400; ++k) {
    const CachedGlyph g =
        coverage_glyph(1 + static_cast<int>(next(seed) >> 28), 1 + static_cast<int>(next(seed) >> 28), seed);
    const auto x = static_cast<std::int32_t>(next(seed) % (width + 30)) - 15;
    const auto y = static_cast<std::int32_t>(next(seed) % (height + 30)) - 15;
    canvas.draw_glyph(g, x, y);
    reference.draw_glyph(g, x, y);
  }
  EXPECT_FALSE(canvas.colour());
  const MonoBitmap ours = canvas.dots(), theirs = reference.dots();
  EXPECT_EQ(ours.bytes, theirs.bytes);
  EXPECT_EQ(ours.width_bytes, theirs.width_bytes);
  EXPECT_EQ(ours.height, theirs.height);
}

TEST(Canvas, AColourGlyphKeepsWhatWasDrawnAndBlendsInColourFromThere) {
  std::uint32_t seed = 99;
  const std::uint32_t width = 40, height = 24;
  Canvas canvas(width, height);
  ReferenceCanvas reference(width, height);
  canvas.draw_dashes(3, 2, 37);
  for (std::uint32_t x = 2; x <= 37; ++x)
    if ((x & 4) == 0) blend_glyph_pixel(reference.rgba.data(), reference.rgba.size(), width, x, 3, 0xFF000000u);
  for (int k = 0; k < 120; ++k) {
    const bool colour = k % 10 == 5;
    const CachedGlyph g = colour ? colour_glyph(9, 7, seed) : coverage_glyph(6, 8, seed);
    const auto x = static_cast<std::int32_t>(next(seed) % (width + 10)) - 5;
    const auto y = static_cast<std::int32_t>(next(seed) % (height + 10)) - 5;
    canvas.draw_glyph(g, x, y);
    reference.draw_glyph(g, x, y);
    if (k == 10) canvas.draw_dashes(20, 0, 1000);  // a rule past the right edge stops at it
    if (k == 10)
      for (std::uint32_t dash_x = 0; dash_x < width; ++dash_x)
        if ((dash_x & 4) == 0)
          blend_glyph_pixel(reference.rgba.data(), reference.rgba.size(), width, dash_x, 20, 0xFF000000u);
  }
  EXPECT_TRUE(canvas.colour());
  EXPECT_EQ(canvas.dots().bytes, reference.dots().bytes);
}

// Why a grey byte may stand for an RGBA pixel: the neutral (v, v, v) pixel
// prints exactly when v is below 128.
TEST(Canvas, ANeutralGreyPrintsExactlyWhenItsByteIsBelowOneTwentyEight) {
  for (int v = 0; v < 256; ++v) {
    const auto c = static_cast<std::uint8_t>(v);
    EXPECT_EQ(rgba_to_grey(c, c, c, 255) < 128, v < 128) << v;
  }
}

std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// A canvas as tall as a receipt may be is megabytes; once it is gone, the
// process holds no more than before it, render after render.
TEST(Canvas, ATallCanvasGivesItsMemoryBackToTheSystem) {
  const std::uint32_t width = 576, height = 8192;
  const std::size_t before = resident_bytes();
  for (int round = 0; round < 3; ++round) {
    {
      Canvas canvas(width, height);
      EXPECT_GE(resident_bytes(), before + std::size_t{width} * height * 9 / 10) << round;
    }
    EXPECT_LT(resident_bytes(), before + (std::size_t{1} << 20)) << round;
  }
}

}  // namespace
}  // namespace tivra::printing
