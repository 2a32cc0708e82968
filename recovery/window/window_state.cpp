/*
 * Turns input, arriving screens and time into state changes, actions for the flow, and requests to
 * redraw or exit. Each draw stores the hit regions of its frame, and the pointer, touch and
 * keyboard code works against those until the next draw. Changes set a redraw flag that the loop
 * takes before it draws, and next_wake_up tells it how long it may wait. There is no locking here,
 * so the calls belong on one thread.
 */
#include "recovery/window/window_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tivra::recovery::window {

namespace {

// About 30 frames a second (1000 / 33).
constexpr auto frame_interval = std::chrono::milliseconds(33);
// Distances in logical pixels.
constexpr float touch_threshold = 10, wheel_step = 40, arrow_step = 40, page_step = 240;

// Looks at the regions of the last drawn frame, so the answer follows what that frame offered.
bool has_region(const std::vector<HitRegion>& regions, Action::Kind kind) {
  return std::any_of(regions.begin(), regions.end(), [&](const HitRegion& r) { return r.action.kind == kind; });
}

}  // namespace

SelfTest self_test_from(const char* value) {
  if (value == nullptr) return {};
  return {std::strcmp(value, "1") == 0, std::strcmp(value, "focus") == 0};
}

// The clock must not be empty: started_ is declared after clock_ and is initialised by calling it.
WindowState::WindowState(Lang lang, Screen first, std::function<void(Action)> act,
                         std::optional<std::chrono::milliseconds> auto_close, SteadyClock clock, SelfTest self_test)
    : lang_(lang),
      screen_(std::move(first)),
      act_(std::move(act)),
      auto_close_(auto_close),
      clock_(std::move(clock)),
      self_test_(self_test),
      started_(clock_()) {}

void WindowState::screen_arrived(Screen screen) {
  if (screen == screen_) {
    redraw_ = true;
    return;
  }
  // Compared before the move replaces screen_. A new screen of the same kind, such as Confirm with
  // another digit filled in, keeps focus, press and scroll position.
  const bool other_variant = screen.index() != screen_.index();
  screen_ = std::move(screen);
  // Only the first Done sets the time, so later ones do not put off the auto close.
  if (std::holds_alternative<screens::Done>(screen_) && !done_at_) done_at_ = clock_();
  if (other_variant) {
    focused_.reset();
    pressed_.reset();
    scroll_ = 0;
  }
  redraw_ = true;
}

// The flow gets the action before the exit is set, so Close reaches it too.
void WindowState::activate(Action action) {
  act_(action);
  if (action.kind == Action::Kind::Close) exit_ = true;
}

void WindowState::update_hover() {
  const std::optional<Action> target = cursor_ ? hit_test(regions_, cursor_->first, cursor_->second) : std::nullopt;
  if (same_action(target, hovered_)) return;
  hovered_ = target;
  redraw_ = true;
}

// Clamped to 0 and max_scroll_, so scrolling on at either end asks for no new frame.
void WindowState::scroll_by(float delta) {
  const float next = std::clamp(scroll_ + delta, 0.0f, max_scroll_);
  if (next == scroll_) return;
  scroll_ = next;
  redraw_ = true;
}

void WindowState::cursor_moved(float x, float y) {
  cursor_ = {x, y};
  update_hover();
}

// Forgetting the press means that a button held while the pointer leaves does not act on a later
// release.
void WindowState::cursor_left() {
  cursor_.reset();
  pressed_.reset();
  update_hover();
}

// An action fires on release, and only if press and release hit the same one; sliding off a button
// before letting go cancels it.
void WindowState::mouse_button(bool down) {
  const std::optional<Action> target = cursor_ ? hit_test(regions_, cursor_->first, cursor_->second) : std::nullopt;
  redraw_ = true;
  if (down) {
    pressed_ = target;
    focused_.reset();
    return;
  }
  const std::optional<Action> was = std::exchange(pressed_, std::nullopt);
  // The check of was is needed because same_action also holds for two empty targets.
  if (was && same_action(was, target)) activate(*was);
}

// Positive lines move towards the top: 3 lines change the offset by -120.
void WindowState::wheel_lines(float lines) { scroll_by(lines * -wheel_step); }
void WindowState::wheel_pixels(float pixels) { scroll_by(-pixels); }

void WindowState::touch_started(std::int64_t id, float x, float y) {
  // One finger is followed at a time; others are ignored until it ends.
  if (touch_) return;
  touch_ = Touch{id, y, 0};
  pressed_ = hit_test(regions_, x, y);
  focused_.reset();
  redraw_ = true;
}

void WindowState::touch_moved(std::int64_t id, float y) {
  if (!touch_ || touch_->id != id) return;
  // Sums the vertical movement in both directions: 6 down and 6 up make 12, over the threshold of
  // 10, so the touch counts as a drag although it ends where it began.
  touch_->travel += std::abs(touch_->last_y - y);
  const float delta = touch_->last_y - y;
  touch_->last_y = y;
  if (touch_->travel > touch_threshold) {
    // Dropping the press keeps the end of a drag from activating a button.
    pressed_.reset();
    scroll_by(delta);
    redraw_ = true;
  }
}

void WindowState::touch_ended(std::int64_t id, float x, float y) {
  if (!touch_ || touch_->id != id) return;
  touch_.reset();
  const std::optional<Action> was = std::exchange(pressed_, std::nullopt);
  redraw_ = true;
  if (was && same_action(was, hit_test(regions_, x, y))) activate(*was);
}

void WindowState::touch_cancelled() {
  touch_.reset();
  pressed_.reset();
  redraw_ = true;
}

// True while Confirm asks for a PIN that is not being checked; otherwise typed digits and
// Backspace are ignored.
bool WindowState::pin_typing() const {
  const auto* confirm = std::get_if<screens::Confirm>(&screen_);
  return confirm && confirm->pin && !confirm->pin->checking;
}

void WindowState::key_pressed(Key key, bool repeat, bool shift, std::string_view text) {
  // Auto-repeat is accepted for scrolling alone, so a held Enter cannot activate a button again
  // and again.
  const bool repeats = key == Key::Down || key == Key::Up || key == Key::PageDown || key == Key::PageUp;
  if (repeat && !repeats) return;
  std::vector<Action> focusable;
  for (const HitRegion& r : regions_)
    if (r.focusable) focusable.push_back(r.action);
  // Focus is found by its action and not by position, so it survives the regions being rebuilt
  // with each frame.
  const auto focus_at =
      std::find_if(focusable.begin(), focusable.end(), [&](const Action& a) { return same_action(a, focused_); });
  switch (key) {
    case Key::Character:
      if (pin_typing() && text.size() == 1 && text[0] >= '0' && text[0] <= '9')
        act_(Action{Action::Kind::Digit, static_cast<std::uint8_t>(text[0] - '0')});
      break;
    case Key::Backspace:
      if (pin_typing()) act_(Action{Action::Kind::Backspace, 0});
      break;
    case Key::Enter:
    case Key::Space:
      // The focused action must still be in the last frame; one that has gone cannot be activated.
      if (focused_ && focus_at != focusable.end()) activate(*focused_);
      break;
    case Key::Tab: {
      if (focusable.empty()) break;
      const auto n = static_cast<std::ptrdiff_t>(focusable.size());
      std::ptrdiff_t next;
      // Without a current focus, Tab takes the first entry and Shift+Tab the last. Otherwise it
      // wraps: with three entries, Shift+Tab from 0 gives (0 + 2) % 3 = 2. Adding n - 1 avoids a
      // negative remainder.
      if (focus_at == focusable.end()) next = shift ? n - 1 : 0;
      else next = ((focus_at - focusable.begin()) + (shift ? n - 1 : 1)) % n;
      focused_ = focusable[static_cast<std::size_t>(next)];
      redraw_ = true;
      break;
    }
    case Key::Down:
      scroll_by(arrow_step);
      break;
    case Key::Up:
      scroll_by(-arrow_step);
      break;
    case Key::PageDown:
      scroll_by(page_step);
      break;
    case Key::PageUp:
      scroll_by(-page_step);
      break;
    case Key::End:
      // The clamp in scroll_by cuts this huge step down to the end of the content; Home does the
      // same towards 0.
      scroll_by(std::numeric_limits<float>::max());
      break;
    case Key::Home:
      scroll_by(std::numeric_limits<float>::lowest());
      break;
    case Key::Escape:
      // Back wins over Close when both are present. With neither in the frame, Escape does
      // nothing.
      if (has_region(regions_, Action::Kind::Back)) act_(Action{Action::Kind::Back, 0});
      else if (has_region(regions_, Action::Kind::Close)) activate(Action{Action::Kind::Close, 0});
      break;
    case Key::Other:
      break;
  }
}

void WindowState::close_requested() {
  // A restore under way must run to its end: the till would be left half put back.
  if (std::holds_alternative<screens::Working>(screen_)) return;
  activate(Action{Action::Kind::Close, 0});
}

void WindowState::focus_gained() {
  if (self_test_.exit_on_focus) exit_ = true;
}

void WindowState::draw(Canvas& canvas, TextCache& cache, const Logo& logo) {
  const float time = std::chrono::duration<float>(clock_() - started_).count();
  FrameResult frame =
      draw_frame(canvas, cache, logo, FrameInput{screen_, lang_, time, hovered_, pressed_, focused_, scroll_});
  regions_ = std::move(frame.regions);
  max_scroll_ = frame.max_scroll;
  // The limit may have dropped with shorter content or a taller window, so the offset is brought
  // back within it.
  scroll_ = std::min(scroll_, max_scroll_);
  // The pointer now rests over whatever this frame put under it.
  const std::optional<Action> under = cursor_ ? hit_test(regions_, cursor_->first, cursor_->second) : std::nullopt;
  // The frame was drawn with the old hover, so another is requested. The loop clears the flag
  // before drawing, so this request is kept.
  if (!same_action(under, hovered_)) {
    hovered_ = under;
    redraw_ = true;
  }
}

void WindowState::frame_shown() {
  if (self_test_.exit_after_first_frame) exit_ = true;
}

bool WindowState::animates() const {
  if (std::holds_alternative<screens::Checking>(screen_) || std::holds_alternative<screens::Working>(screen_))
    return true;
  const auto* confirm = std::get_if<screens::Confirm>(&screen_);
  return confirm && confirm->pin && confirm->pin->checking;
}

// Returns the earlier of the auto close and the next animation frame: with 20 ms left until the
// close, it wakes then and not after 33 ms. Without either, the loop can sleep until an event
// comes.
std::optional<std::chrono::steady_clock::time_point> WindowState::next_wake_up() {
  const auto now = clock_();
  std::optional<std::chrono::steady_clock::time_point> wake;
  if (done_at_ && auto_close_) {
    const auto close_at = *done_at_ + *auto_close_;
    if (now >= close_at) {
      exit_ = true;
      return std::nullopt;
    }
    wake = close_at;
  }
  if (animates()) wake = wake ? std::min(*wake, now + frame_interval) : now + frame_interval;
  return wake;
}

}  // namespace tivra::recovery::window
