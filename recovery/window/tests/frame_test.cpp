/*
 * Checks layout, hit regions and a few pixels by drawing whole sample screens. draw renders one
 * frame and returns it with its canvas, at reads a pixel back, and keys_of picks out the keypad.
 * The canvas scale is 1, so region coordinates can be used directly as pixel positions, and time
 * is 0 in each frame, which holds the animations still.
 */
#include "recovery/window/frame.h"

#include <gtest/gtest.h>

#include <cmath>

#include "recovery/window/resources.h"
#include "sample_screens.h"
#include "test_text.h"

namespace tivra::recovery::window {
namespace {

using testing::backup_of;
using testing::pin_field;

struct Drawn {
  FrameResult frame;
  Canvas canvas;
};

// Decoded at the first call and then shared, since the surface has to stay alive for every later
// draw.
const Logo& logo() {
  static const Logo decoded = *decode_logo(embedded_mark_png());
  return decoded;
}

Drawn draw(const Screen& s, int w, int h, float scroll = 0, Lang lang = Lang::English,
           std::optional<Action> hovered = std::nullopt, std::optional<Action> pressed = std::nullopt) {
  Canvas canvas(w, h, 1.0f);
  FrameResult frame = draw_frame(canvas, testing::test_text_cache(), logo(),
                                 FrameInput{s, lang, 0.0f, hovered, pressed, std::nullopt, scroll});
  return {std::move(frame), std::move(canvas)};
}

std::uint32_t at(Canvas& c, int x, int y) {
  // Rows are stepped by the stride, not by the width, because a row in memory may be longer than
  // the visible one.
  const std::uint32_t v = c.begin_pixels()[y * c.stride_words() + x];
  c.end_pixels();
  return v;
}

std::vector<HitRegion> keys_of(const FrameResult& f) {
  std::vector<HitRegion> keys;
  for (const HitRegion& r : f.regions)
    if (!r.focusable) keys.push_back(r);
  return keys;
}

// In a column of 404 the first two cases need 180 + 120 + 12 = 312 and fit; mirrored, the boxes
// start at 404 - 180 = 224 and 404 - 192 - 120 = 92. The fifth needs 250 + 200 + 12 = 462, so its
// boxes stack, 2 * 54 - 10 = 98 high. An empty list still reports the height of one row.
TEST(FrameLayout, ButtonsFormARowWithSubtleAtTheFarEndMirroredInArabicElseAStack) {
  const struct {
    std::vector<std::pair<float, ButtonStyle>> widths;
    bool rtl;
    std::vector<float> xs, ys, ws;
    float height;
  } cases[] = {
      {{{180, ButtonStyle::Primary}, {120, ButtonStyle::Secondary}}, false, {0, 192}, {0, 0}, {180, 120}, 44},
      {{{180, ButtonStyle::Primary}, {120, ButtonStyle::Secondary}}, true, {224, 92}, {0, 0}, {180, 120}, 44},
      {{{150, ButtonStyle::Primary}, {116, ButtonStyle::Secondary}, {60, ButtonStyle::Subtle}},
       false,
       {0, 162, 344},
       {0, 0, 0},
       {150, 116, 60},
       44},
      {{{150, ButtonStyle::Primary}, {116, ButtonStyle::Secondary}, {60, ButtonStyle::Subtle}},
       true,
       {254, 126, 0},
       {0, 0, 0},
       {150, 116, 60},
       44},
      {{{250, ButtonStyle::Primary}, {200, ButtonStyle::Secondary}}, false, {0, 0}, {0, 54}, {404, 404}, 98},
      {{}, false, {}, {}, {}, 44},
  };
  for (const auto& c : cases) {
    const ButtonRow row = place_buttons(c.widths, 404, c.rtl);
    ASSERT_EQ(row.boxes.size(), c.xs.size());
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
      EXPECT_EQ(row.boxes[i].x, c.xs[i]) << i;
      EXPECT_EQ(row.boxes[i].y, c.ys[i]) << i;
      EXPECT_EQ(row.boxes[i].width, c.ws[i]) << i;
    }
    EXPECT_EQ(row.height, c.height);
  }
}

// A width of 460 leaves 404 for the column, so 28 on the left; 1000 and 560 reach the cap of 440,
// giving 280 and 60. The screen's one button starts at the column's left edge, so its region
// reveals that edge.
TEST(FrameLayout, TheColumnIsCentredAndAtMost440Wide) {
  const struct {
    int width;
    float left;
  } cases[] = {{460, 28}, {1000, 280}, {560, 60}};
  for (const auto& c : cases) {
    Drawn d = draw(screens::NoBackup{OpenReason::User}, c.width, 700);
    ASSERT_EQ(d.frame.regions.size(), 1u);
    EXPECT_EQ(d.frame.regions[0].x, c.left) << c.width;
  }
}

TEST(FrameLayout, AFittingPageHasNoScrollAndATallOneKeepsItsButtonsAboveTheBottom) {
  Drawn fits = draw(screens::NoBackup{OpenReason::User}, 560, 640);
  EXPECT_EQ(fits.frame.max_scroll, 0);

  const Screen ready = screens::Ready{backup_of("0.4.8"), OpenReason::FailedStart, "the migration failed"};
  Drawn tall = draw(ready, 460, 520);
  EXPECT_GT(tall.frame.max_scroll, 100);
  ASSERT_EQ(tall.frame.regions.size(), 2u);
  EXPECT_EQ(tall.frame.regions[0].y, 520 - 32 - 44);
  EXPECT_EQ(tall.frame.regions[0].height, 44);
  // Content under the bar is hidden; the separator sits 20 above the buttons.
  EXPECT_EQ(at(tall.canvas, 2, 520 - 32 - 44 - 10), pixel(255, 0x0A, 0x0A, 0x0B));
  // x = 100 lies within the column, where the separator is drawn at y = 424; the sample before it,
  // at x = 2, is left of the column on the plain bar.
  EXPECT_NE(at(tall.canvas, 100, 520 - 32 - 44 - 20), pixel(255, 0x0A, 0x0A, 0x0B));
  // At the top the first rows are not faded; at the end nothing fades below.
  Drawn end = draw(ready, 460, 520, tall.frame.max_scroll);
  // The limit depends on the content and the window size, not on the offset.
  EXPECT_EQ(end.frame.max_scroll, tall.frame.max_scroll);
}

TEST(FrameLayout, TheKeypadAddsElevenKeysWhenEnabledAndNoneWhenChecking) {
  const BackupSummary b = backup_of("0.4.8");
  Drawn typing = draw(screens::Confirm{b, pin_field(4, 4)}, 560, 900);
  const auto keys = keys_of(typing.frame);
  ASSERT_EQ(keys.size(), 11u);
  EXPECT_EQ(typing.frame.regions.size(), 13u);
  // 1-2-3 from left to right in every language; 64 x 52 keys 72 and 60 apart.
  EXPECT_EQ(keys[0].action.kind, Action::Kind::Digit);
  EXPECT_EQ(keys[0].action.payload, 1);
  EXPECT_EQ(keys[1].x - keys[0].x, 72);
  EXPECT_EQ(keys[3].y - keys[0].y, 60);
  EXPECT_EQ(keys[0].x, std::round(280.0f - 104));
  // The pad is recorded row by row, so backspace at index 9 comes before zero at index 10.
  EXPECT_EQ(keys[9].action.kind, Action::Kind::Backspace);
  EXPECT_EQ(keys[10].action.payload, 0);
  Drawn arabic = draw(screens::Confirm{b, pin_field(4, 4)}, 560, 900, 0, Lang::Arabic);
  EXPECT_EQ(keys_of(arabic.frame)[0].x, keys[0].x);
  EXPECT_EQ(keys_of(arabic.frame)[0].action.payload, 1);

  Drawn checking = draw(screens::Confirm{b, pin_field(4, 4, true)}, 560, 900);
  EXPECT_TRUE(keys_of(checking.frame).empty());
  ASSERT_EQ(checking.frame.regions.size(), 1u) << "restore now is disabled while checking";
  EXPECT_EQ(checking.frame.regions[0].action.kind, Action::Kind::Back);
}

TEST(FrameLayout, KeysHalfUnderTheButtonBarAreNotClickable) {
  Drawn d = draw(screens::Confirm{backup_of("0.4.8"), pin_field(4, 0)}, 460, 520);
  ASSERT_GT(d.frame.max_scroll, 0);
  const float bar = 520 - 32 - 44 - 20;
  const auto keys = keys_of(d.frame);
  EXPECT_LT(keys.size(), 11u);
  for (const HitRegion& k : keys) EXPECT_LE(k.y + k.height, bar);
  Drawn scrolled = draw(screens::Confirm{backup_of("0.4.8"), pin_field(4, 0)}, 460, 520, d.frame.max_scroll);
  // At the full offset the content ends 24 above the bar, which brings every key clear of it.
  EXPECT_EQ(keys_of(scrolled.frame).size(), 11u);
}

TEST(FrameLayout, APressedHoveredKeyLooksPressedOnThatKeyOnly) {
  const Screen s = screens::Confirm{backup_of("0.4.8"), pin_field(4, 0)};
  const Action five{Action::Kind::Digit, 5};
  Drawn d = draw(s, 560, 900, 0, Lang::English, five, five);
  const auto keys = keys_of(d.frame);
  const HitRegion& k5 = keys[4];
  const HitRegion& k6 = keys[5];
  // A point 6 in from both edges is inside the rounded corner of radius 12 and clear of the border
  // and the digit, so it samples the plain fill. keys[4] is the digit 5.
  EXPECT_EQ(at(d.canvas, static_cast<int>(k5.x + 6), static_cast<int>(k5.y + 6)), pixel(255, 0x1F, 0x1F, 0x23));
  EXPECT_EQ(at(d.canvas, static_cast<int>(k6.x + 6), static_cast<int>(k6.y + 6)), pixel(255, 0x11, 0x11, 0x13));
}

TEST(FrameLayout, HitTestingExcludesTheRightAndBottomEdges) {
  const std::vector<HitRegion> regions{{10, 10, 20, 20, {Action::Kind::Close, 0}, true},
                                       {10, 10, 40, 40, {Action::Kind::Back, 0}, true}};
  EXPECT_EQ(hit_test(regions, 10, 10)->kind, Action::Kind::Close);
  EXPECT_EQ(hit_test(regions, 29.9f, 29.9f)->kind, Action::Kind::Close);
  // The first region ends just before 30, so the larger one behind it takes this point.
  EXPECT_EQ(hit_test(regions, 30, 30)->kind, Action::Kind::Back);
  EXPECT_FALSE(hit_test(regions, 50, 20).has_value());
  EXPECT_FALSE(hit_test(regions, 9.9f, 20).has_value());
}

}  // namespace
}  // namespace tivra::recovery::window
