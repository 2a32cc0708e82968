// The recovery window's state and its answers to input, kept apart from the
// window library so that tests drive it directly: the current screen, hover,
// press, keyboard focus, scrolling, touch drags, the auto close of the
// progress window and when the loop must end. The window (window.cpp) turns
// the platform's events into these calls and presents the frames.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "recovery/flow/screen.h"
#include "recovery/window/frame.h"
#include "recovery/window/texts.h"

namespace tivra::recovery::window {

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

enum class Key { Character, Backspace, Enter, Space, Tab, Down, Up, PageDown, PageUp, End, Home, Escape, Other };

struct SelfTest {
  bool exit_after_first_frame = false;  // "1"
  bool exit_on_focus = false;           // "focus"
};
SelfTest self_test_from(const char* value);

class WindowState {
 public:
  // `act` hands an action to the flow; it returns at once.
  WindowState(Lang lang, Screen first, std::function<void(Action)> act,
              std::optional<std::chrono::milliseconds> auto_close, SteadyClock clock, SelfTest self_test);

  // Input, in logical pixels.
  void screen_arrived(Screen screen);
  void cursor_moved(float x, float y);
  void cursor_left();
  void mouse_button(bool down);
  void wheel_lines(float lines);
  void wheel_pixels(float pixels);
  void touch_started(std::int64_t id, float x, float y);
  void touch_moved(std::int64_t id, float y);
  void touch_ended(std::int64_t id, float x, float y);
  void touch_cancelled();
  // `text` is the character typed (Character only); repeats are auto-repeat.
  void key_pressed(Key key, bool repeat, bool shift, std::string_view text = {});
  void close_requested();
  void focus_gained();

  // Draws the frame into the canvas and keeps its hit regions.
  void draw(Canvas& canvas, TextCache& cache, const Logo& logo);
  // After a frame reached a visible window.
  void frame_shown();

  // The instant the loop must wake by itself, or none to wait for events;
  // asks for the exit when the auto close has run out.
  std::optional<std::chrono::steady_clock::time_point> next_wake_up();

  bool exit_requested() const { return exit_; }
  void request_exit() { exit_ = true; }
  // True once since the last call when something changed on screen.
  bool take_redraw() { return std::exchange(redraw_, false); }
  void request_redraw() { redraw_ = true; }
  // The pointer shape follows the hover: a hand over an action.
  bool hand_cursor() const { return hovered_.has_value(); }

  const Screen& screen() const { return screen_; }
  const std::vector<HitRegion>& regions() const { return regions_; }
  std::optional<Action> hovered() const { return hovered_; }
  std::optional<Action> pressed() const { return pressed_; }
  std::optional<Action> focused() const { return focused_; }
  float scroll_offset() const { return scroll_; }
  Lang lang() const { return lang_; }

 private:
  void activate(Action action);
  void update_hover();
  void scroll_by(float delta);
  bool animates() const;
  bool pin_typing() const;

  Lang lang_;
  Screen screen_;
  std::function<void(Action)> act_;
  std::optional<std::chrono::milliseconds> auto_close_;
  SteadyClock clock_;
  SelfTest self_test_;
  std::chrono::steady_clock::time_point started_;
  std::optional<std::chrono::steady_clock::time_point> done_at_;

  std::vector<HitRegion> regions_;
  float max_scroll_ = 0;
  float scroll_ = 0;
  std::optional<Action> hovered_, pressed_, focused_;
  std::optional<std::pair<float, float>> cursor_;
  struct Touch {
    std::int64_t id = 0;
    float last_y = 0;
    float travel = 0;
  };
  std::optional<Touch> touch_;
  bool redraw_ = false;
  bool exit_ = false;
};

}  // namespace tivra::recovery::window
