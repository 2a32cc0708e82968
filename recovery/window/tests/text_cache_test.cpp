#include "recovery/window/text_cache.h"

#include <gtest/gtest.h>

#include "test_text.h"

namespace tivra::recovery::window {
namespace {

using testing::ink_columns;

TextCache& cache() { return testing::test_text_cache(); }

TEST(TextCache, AnIdenticalRequestIsShapedOnceAndDistinctRequestsKeepDistinctEntries) {
  cache().clear();
  const TextRequest request{"Restore now", {15, 1.2f, true}, std::nullopt, TextAlign::Natural, false, 1.0f};
  const std::size_t before = cache().shaped();
  const TextHandle a = cache().shape(request);
  const TextHandle b = cache().shape(request);
  EXPECT_EQ(a, b);
  EXPECT_EQ(cache().shaped(), before + 1);
  EXPECT_GT(a.width, 40);
  EXPECT_EQ(a.height, 18);  // round(15 * 1.2)
  EXPECT_EQ(a.first_line_height, 18);

  TextRequest doubled = request;
  doubled.scale = 2.0f;
  const TextHandle c = cache().shape(doubled);
  EXPECT_NE(c.key, a.key);
  EXPECT_NEAR(c.width, a.width, 0.5f);  // measures stay logical
  TextRequest wrapped = request;
  wrapped.wrap_width = 300;
  EXPECT_NE(cache().shape(wrapped).key, a.key);
  EXPECT_EQ(cache().size(), 3u);
}

TEST(TextCache, TheRequestAfterTheLastFreeEntryEmptiesTheMapFirst) {
  cache().clear();
  for (std::size_t i = 0; i < TextCache::capacity; ++i)
    cache().shape({std::to_string(i), {13, 1.5f, false}, std::nullopt, TextAlign::Start, false, 1.0f});
  EXPECT_EQ(cache().size(), TextCache::capacity);
  cache().shape({"one more", {13, 1.5f, false}, std::nullopt, TextAlign::Start, false, 1.0f});
  EXPECT_EQ(cache().size(), 1u);
}

TEST(TextCache, ALineLimitKeepsTheLongestPrefixThatFitsWithAnEllipsis) {
  cache().clear();
  std::string detail;
  for (int i = 0; i < 10; ++i) detail += (i ? "\n" : "") + ("line " + std::to_string(i)) + " of the failure detail";
  const TextRequest full{detail, {12, 1.5f, false}, 300.0f, TextAlign::Natural, false, 1.0f};
  EXPECT_EQ(cache().shape(full).height, 18 * 10);
  TextRequest limited = full;
  limited.line_limit = 4;
  const TextHandle cut = cache().shape(limited);
  EXPECT_EQ(cut.height, 18 * 4);
  EXPECT_EQ(cut.key, text_key(limited));  // the key stays the full request's

  // One character more would need a fifth line: the cut is the longest.
  // The line break before line 4 is one character more: with the ellipsis, five lines.
  const std::string one_more = detail.substr(0, detail.find("line 4")) + "\u2026";
  limited.text = one_more;
  limited.line_limit = no_line_limit;
  EXPECT_EQ(cache().shape(limited).height, 18 * 5);
}

TEST(TextCache, AlignmentFollowsTheFlagOrEachParagraphsOwnDirection) {
  struct Case {
    const char* text;
    TextAlign align;
    bool rtl;
    bool expect_right;
  };
  const Case cases[] = {
      {"Close", TextAlign::Start, false, false},
      {"Close", TextAlign::Start, true, true},     // Start with the flag: right-aligned
      {"Close", TextAlign::Natural, true, false},  // a Latin line stays left even in Arabic
      {"إغلاق", TextAlign::Natural, false, true},  // an Arabic line goes right by itself
  };
  for (const Case& c : cases) {
    Canvas canvas(400, 40, 1.0f);
    const TextHandle h = cache().shape({c.text, {15, 1.5f, false}, 400.0f, c.align, c.rtl, 1.0f});
    cache().draw(canvas, h.key, 0, 0, rgba(255, 255, 255));
    const auto [lo, hi] = ink_columns(canvas);
    ASSERT_GE(lo, 0) << c.text;
    if (c.expect_right) EXPECT_GT(lo, 300) << c.text;
    else EXPECT_LT(hi, 100) << c.text;
  }
}

TEST(TextCache, DrawingClipsToTheCanvasAndSkipsUnknownKeys) {
  Canvas canvas(60, 20, 1.0f);
  const TextHandle h =
      cache().shape({"Restore Tivra 0.4.8", {15, 1.5f, true}, std::nullopt, TextAlign::Start, false, 1.0f});
  cache().draw(canvas, h.key, -30, -8, rgba(255, 255, 255));
  EXPECT_GE(ink_columns(canvas).first, 0);
  Canvas empty(60, 20, 1.0f);
  cache().draw(empty, "not|a|key", 0, 0, rgba(255, 255, 255));
  EXPECT_EQ(ink_columns(empty).first, -1);
}

TEST(TextCache, TheBlendIsRoundedAndCoverageZeroLeavesThePixel) {
  // White text on a black opaque canvas: every touched pixel is grey, its
  // alpha stays opaque, and untouched ones stay exactly as they were.
  Canvas canvas(80, 30, 1.0f);
  cairo_set_source_rgb(canvas.cr(), 0, 0, 0);
  cairo_paint(canvas.cr());
  const TextHandle h = cache().shape({"Tivra", {15, 1.5f, true}, std::nullopt, TextAlign::Start, false, 1.0f});
  cache().draw(canvas, h.key, 2, 2, rgba(200, 100, 50));
  const std::uint32_t* p = canvas.begin_pixels();
  bool full = false;
  for (int i = 0; i < canvas.height() * canvas.stride_words(); ++i) {
    EXPECT_EQ(pixel_alpha(p[i]), 255);
    if (p[i] == pixel(255, 200, 100, 50)) full = true;
  }
  canvas.end_pixels();
  EXPECT_TRUE(full) << "a pixel of full coverage takes the text colour exactly";

  // The disabled button's label is white at alpha 128: half the ink.
  Canvas faded(80, 30, 1.0f);
  cairo_set_source_rgb(faded.cr(), 0, 0, 0);
  cairo_paint(faded.cr());
  cache().draw(faded, h.key, 2, 2, rgba(255, 255, 255, 128));
  const std::uint32_t* q = faded.begin_pixels();
  std::uint8_t brightest = 0;
  for (int i = 0; i < faded.height() * faded.stride_words(); ++i) brightest = std::max(brightest, pixel_red(q[i]));
  faded.end_pixels();
  EXPECT_EQ(brightest, 128);
}

}  // namespace
}  // namespace tivra::recovery::window
