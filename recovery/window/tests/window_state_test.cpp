/*
 * Feeds WindowState synthetic mouse, touch, key, window and clock input and checks what comes out:
 * the actions sent to the callback, the exit request, focus, hover, scroll offset and next
 * wake-up. Time is a plain variable that a test moves by hand, so a deadline can be met to the
 * millisecond without waiting. Clicks are aimed at the hit regions of the last drawn frame, so a
 * screen has to be drawn before a test can point at its buttons. Each test builds its own
 * harnesses, so no input carries over from one to another.
 */
#include "recovery/window/window_state.h"

#include <gtest/gtest.h>

#include "recovery/window/resources.h"
#include "sample_screens.h"
#include "test_text.h"

namespace tivra::recovery::window {
namespace {

using namespace std::chrono_literals;
using testing::backup_of;
using testing::pin_field;
using Kind = Action::Kind;

// A window state over a fake clock, drawn into a canvas of its own.
struct Harness {
  // The callbacks capture this, so a harness must stay where it was built; those of a copy would
  // still report to the first one. One frame is drawn at once so that regions exist before a test
  // asks for a centre.
  explicit Harness(Screen first, std::optional<std::chrono::milliseconds> auto_close = std::nullopt, int width = 560,
                   int height = 640, SelfTest self_test = {})
      : canvas(width, height, 1.0f),
        state(
            Lang::English, std::move(first), [this](Action a) { acted.push_back(a); }, auto_close,
            [this] { return now; }, self_test) {
    frame();
  }
  void frame() { state.draw(canvas, testing::test_text_cache(), logo()); }
  static const Logo& logo() {
    static const Logo decoded = *decode_logo(embedded_mark_png());
    return decoded;
  }
  // The centre of the region of an action.
  std::pair<float, float> centre_of(Action a) const {
    // A missing region is a non-fatal failure: the test is marked failed but runs on with the
    // point (-1, -1).
    for (const HitRegion& r : state.regions())
      if (same_action(a, r.action)) return {r.x + r.width / 2, r.y + r.height / 2};
    ADD_FAILURE() << "no region for action " << int(a.kind);
    return {-1, -1};
  }
  void click_at(std::pair<float, float> down, std::pair<float, float> up) {
    // The button call carries no position, so the cursor has to be moved before the press and
    // again before the release.
    state.cursor_moved(down.first, down.second);
    state.mouse_button(true);
    state.cursor_moved(up.first, up.second);
    state.mouse_button(false);
  }
  std::vector<Kind> kinds() const {
    std::vector<Kind> out;
    for (const Action& a : acted) out.push_back(a.kind);
    return out;
  }

  // Declared before state, as acted is, because members are built in declaration order and the
  // callbacks given to state use both.
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  std::vector<Action> acted;
  Canvas canvas;
  WindowState state;
};

const Screen ready = screens::Ready{backup_of("0.4.8"), OpenReason::User, std::nullopt};
const Screen pin_screen = screens::Confirm{backup_of("0.4.8"), pin_field(4, 1)};

TEST(WindowInput, PressAndReleaseOnTheSameTargetActivatesElseNothing) {
  Harness h(ready);
  const auto restore = h.centre_of({Kind::Restore, 0});
  const auto close = h.centre_of({Kind::Close, 0});
  // Down on Restore and up on Close: neither button acts, and the release still ends the press.
  h.click_at(restore, close);
  EXPECT_TRUE(h.acted.empty());
  EXPECT_FALSE(h.state.pressed());
  h.click_at(restore, restore);
  EXPECT_EQ(h.kinds(), std::vector<Kind>{Kind::Restore});
  EXPECT_FALSE(h.state.exit_requested());
  h.click_at(close, close);
  EXPECT_EQ(h.kinds(), (std::vector<Kind>{Kind::Restore, Kind::Close}));
  EXPECT_TRUE(h.state.exit_requested()) << "Close ends the loop";

  Harness keypad(pin_screen, std::nullopt, 560, 900);
  const Action seven{Kind::Digit, 7};
  keypad.click_at(keypad.centre_of(seven), keypad.centre_of(seven));
  ASSERT_EQ(keypad.acted.size(), 1u);
  EXPECT_EQ(keypad.acted[0].payload, 7);
  keypad.click_at(keypad.centre_of(seven), keypad.centre_of({Kind::Digit, 8}));
  EXPECT_EQ(keypad.acted.size(), 1u) << "a press on 7 released on 8 types nothing";
}

TEST(WindowInput, ATouchActivatesWithinTenPixelsOfTravelAndScrollsBeyond) {
  Harness small(ready, std::nullopt, 460, 520);
  const auto [x, y] = small.centre_of({Kind::Close, 0});
  // The steps of 4 and 5 make 9 pixels of travel, although the finger ends only 1 pixel from where
  // it began.
  small.state.touch_started(1, x, y);
  small.state.touch_moved(1, y - 4);
  small.state.touch_moved(1, y + 1);  // 9 in all
  small.state.touch_ended(1, x, y + 1);
  EXPECT_EQ(small.kinds(), std::vector<Kind>{Kind::Close});
  EXPECT_EQ(small.state.scroll_offset(), 0);

  Harness drag(ready, std::nullopt, 460, 520);
  drag.state.touch_started(7, 200, 300);
  drag.state.touch_started(8, 200, 300);  // a second finger is ignored
  drag.state.touch_moved(8, 100);
  // Finger 7 goes from 300 to 289, which is 11 pixels and past the limit, so the page scrolls by
  // those 11 and lifting the finger presses nothing. The 200 pixels moved by finger 8 must not
  // show up in the offset.
  drag.state.touch_moved(7, 289);
  EXPECT_EQ(drag.state.scroll_offset(), 11);
  drag.state.touch_ended(7, 200, 289);
  EXPECT_TRUE(drag.acted.empty());
}

TEST(WindowInput, DigitsAndBackspaceGoToTheFlowOnlyWhileThePinIsTyped) {
  // Each row holds a screen, the text of one key event and the kinds of action expected; an empty
  // list means that nothing is sent.
  const struct {
    Screen screen;
    const char* typed;
    std::vector<Kind> expected;
  } cases[] = {
      {pin_screen, "7", {Kind::Digit}},
      {pin_screen, "77", {}},  // two characters at once are no digit
      {pin_screen, "a", {}},
      {screens::Confirm{backup_of("0.4.8"), pin_field(4, 4, true)}, "7", {}},
      {ready, "7", {}},
  };
  for (const auto& c : cases) {
    Harness h(c.screen, std::nullopt, 560, 900);
    // The two flags are auto-repeat and Shift, in that order.
    h.state.key_pressed(Key::Character, false, false, c.typed);
    EXPECT_EQ(h.kinds(), c.expected) << c.typed;
    if (!c.expected.empty()) {
      EXPECT_EQ(h.acted[0].payload, 7);
    }
  }
  Harness h(pin_screen, std::nullopt, 560, 900);
  h.state.key_pressed(Key::Backspace, false, false);
  h.state.key_pressed(Key::Backspace, true, false);  // auto-repeat of a non-scrolling key is dropped
  EXPECT_EQ(h.kinds(), std::vector<Kind>{Kind::Backspace});
  EXPECT_FALSE(h.state.exit_requested());
}

TEST(WindowInput, TabCyclesTheEnabledButtonsAndAPressClearsTheRing) {
  Harness h(ready);
  std::vector<Kind> seen;
  // There are two enabled buttons and three Tabs, so the third one wraps from Close round to
  // Restore.
  for (int i = 0; i < 3; ++i) {
    h.state.key_pressed(Key::Tab, false, false);
    seen.push_back(h.state.focused()->kind);
  }
  EXPECT_EQ(seen, (std::vector<Kind>{Kind::Restore, Kind::Close, Kind::Restore}));
  Harness back(ready);
  back.state.key_pressed(Key::Tab, false, true);
  EXPECT_EQ(back.state.focused()->kind, Kind::Close) << "Shift+Tab from nothing takes the last";
  back.state.key_pressed(Key::Enter, false, false);
  EXPECT_EQ(back.kinds(), std::vector<Kind>{Kind::Close});
  // The press alone has to clear the focus; the button is not released here.
  h.state.cursor_moved(1, 1);
  h.state.mouse_button(true);
  EXPECT_FALSE(h.state.focused());

  // A disabled button takes no focus.
  Harness confirm(screens::Confirm{backup_of("0.4.8"), pin_field(4, 1)}, std::nullopt, 560, 900);
  confirm.state.key_pressed(Key::Tab, false, false);
  EXPECT_EQ(confirm.state.focused()->kind, Kind::Back);
}

TEST(WindowInput, EscapeSendsBackOrClosesAndCloseRequestsWaitOutARestore) {
  Harness confirm(screens::Confirm{backup_of("0.4.8"), std::nullopt});
  confirm.state.key_pressed(Key::Escape, false, false);
  EXPECT_EQ(confirm.kinds(), std::vector<Kind>{Kind::Back});
  EXPECT_FALSE(confirm.state.exit_requested());

  Harness done(screens::Done{backup_of("0.4.8")});
  done.state.key_pressed(Key::Escape, false, false);
  EXPECT_EQ(done.kinds(), std::vector<Kind>{Kind::Close});
  EXPECT_TRUE(done.state.exit_requested());

  Harness working(screens::Working{backup_of("0.4.8"), Step::Restoring});
  // During a restore both ways out are dropped: no action reaches the callback and the loop keeps
  // running.
  working.state.key_pressed(Key::Escape, false, false);
  working.state.close_requested();
  EXPECT_TRUE(working.acted.empty());
  EXPECT_FALSE(working.state.exit_requested());

  Harness other(ready);
  other.state.close_requested();
  EXPECT_EQ(other.kinds(), std::vector<Kind>{Kind::Close});
  EXPECT_TRUE(other.state.exit_requested());
}

TEST(WindowInput, TheProgressWindowClosesThirtySecondsAfterItsFirstDone) {
  Harness h(screens::Working{backup_of("0.4.8"), Step::Starting}, 30s);
  ASSERT_TRUE(h.state.next_wake_up().has_value()) << "the spinner animates";
  // One spinner step is 33 ms, about 30 frames a second.
  EXPECT_EQ(*h.state.next_wake_up(), h.now + 33ms);
  h.state.screen_arrived(screens::Done{backup_of("0.4.8")});
  // The deadline counts from this moment. 20 s and 9999 ms leave 1 ms to go, and the last
  // millisecond lands on 30 s exactly, which already counts as expired.
  const auto first_done = h.now;
  EXPECT_EQ(*h.state.next_wake_up(), first_done + 30s);
  h.now += 20s;
  h.state.screen_arrived(screens::Done{backup_of("0.4.8", std::nullopt)});  // a later Done does not restart it
  h.now += 9999ms;
  EXPECT_EQ(*h.state.next_wake_up(), first_done + 30s);
  EXPECT_FALSE(h.state.exit_requested());
  h.now += 1ms;
  // The returned time is not needed; the call lets the state look at the clock again before the
  // exit flag is read.
  h.state.next_wake_up();
  EXPECT_TRUE(h.state.exit_requested());

  Harness window_command(screens::Done{backup_of("0.4.8")});
  window_command.now += std::chrono::hours(5);
  EXPECT_FALSE(window_command.state.next_wake_up().has_value());
  EXPECT_FALSE(window_command.state.exit_requested());
}

TEST(WindowInput, AScreenKeepsFocusAndScrollWithinItsVariantAndResetsThemOnAnother) {
  Harness h(ready, std::nullopt, 460, 520);
  h.state.key_pressed(Key::End, false, false);
  const float end = h.state.scroll_offset();
  EXPECT_GT(end, 0);
  h.state.key_pressed(Key::Tab, false, false);
  // Drains the redraw left over from the keys, so that the true below can come only from the
  // arriving screen.
  h.state.take_redraw();
  h.state.screen_arrived(ready);  // the same screen again
  EXPECT_TRUE(h.state.take_redraw());
  EXPECT_EQ(h.state.scroll_offset(), end);
  EXPECT_TRUE(h.state.focused());
  h.state.screen_arrived(screens::NoBackup{OpenReason::User});
  EXPECT_EQ(h.state.scroll_offset(), 0);
  EXPECT_FALSE(h.state.focused());

  // Scrolled to the end, then a window where everything fits: back to 0.
  Harness grow(ready, std::nullopt, 460, 520);
  grow.state.key_pressed(Key::End, false, false);
  // Only the canvas is swapped. The state meets the new height in the next draw, which has to pull
  // the old offset back.
  grow.canvas = Canvas(560, 1400, 1.0f);
  grow.frame();
  EXPECT_EQ(grow.state.scroll_offset(), 0);
  grow.state.key_pressed(Key::Down, true, false);
  EXPECT_EQ(grow.state.scroll_offset(), 0);
}

TEST(WindowInput, TheHoverFollowsTheButtonNowUnderTheRestingPointer) {
  // Low enough that both pages scroll, so their buttons sit at the bottom.
  Harness h(ready, std::nullopt, 460, 300);
  const auto restore = h.centre_of({Kind::Restore, 0});
  h.state.cursor_moved(restore.first, restore.second);
  EXPECT_EQ(h.state.hovered()->kind, Kind::Restore);
  EXPECT_TRUE(h.state.hand_cursor());
  // Done's only button, Close, now starts where Restore was.
  h.state.screen_arrived(screens::Done{backup_of("0.4.8")});
  // The pointer does not move again; the regions of Done exist only once it is drawn, so the hover
  // can be checked only after this frame.
  h.frame();
  ASSERT_TRUE(h.state.hovered());
  EXPECT_EQ(h.state.hovered()->kind, Kind::Close);
  h.state.cursor_left();
  EXPECT_FALSE(h.state.hovered());
  EXPECT_FALSE(h.state.hand_cursor());
}

TEST(WindowInput, TheSelfTestEndsAfterTheFirstShownFrameOrOnFocus) {
  EXPECT_TRUE(self_test_from("1").exit_after_first_frame);
  EXPECT_TRUE(self_test_from("focus").exit_on_focus);
  EXPECT_FALSE(self_test_from("yes").exit_after_first_frame);
  EXPECT_FALSE(self_test_from(nullptr).exit_on_focus);
  Harness first(ready, std::nullopt, 560, 640, self_test_from("1"));
  // Each mode must ignore the trigger of the other: focus does not end the first-frame mode, and a
  // shown frame does not end the focus mode.
  first.state.focus_gained();
  EXPECT_FALSE(first.state.exit_requested());
  first.state.frame_shown();
  EXPECT_TRUE(first.state.exit_requested());
  Harness focus(ready, std::nullopt, 560, 640, self_test_from("focus"));
  focus.state.frame_shown();
  EXPECT_FALSE(focus.state.exit_requested());
  focus.state.focus_gained();
  EXPECT_TRUE(focus.state.exit_requested());
}

}  // namespace
}  // namespace tivra::recovery::window
