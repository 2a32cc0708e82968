/*
 * Queues the screens that other threads publish and feeds them, with the platform's input, to a
 * WindowState on the thread that runs the loop. Each pass either draws a pending frame or waits
 * for one event or deadline, and dispatch turns an event into WindowState calls. Shell draws the
 * state into a Canvas and copies its pixels to the SDL window surface. The mailbox and its lock
 * are what the threads share. Order matters: SDL starts before the wake-up event is registered,
 * the event type is set before the sink is handed out, and the mailbox closes before SDL shuts
 * down.
 */
#include "recovery/window/window.h"

#include <SDL.h>
#include <fmt/format.h>

#include <cstdlib>
#include <deque>
#include <mutex>

#include "platform/registry_values.h"
#include "recovery/flow/flow.h"
#include "recovery/window/resources.h"

namespace tivra::recovery::window {

namespace {

// Screens published by flow threads wait here for the window thread; each
// one posts one wake-up event. Once the loop is gone, screens are dropped.
struct Mailbox {
  // Guards screens and open.
  std::mutex mutex;
  std::deque<Screen> screens;
  bool open = true;
  // Written once before the sink exists and only read afterwards, so dispatch reads it without the
  // lock.
  Uint32 event_type = 0;
};

// Shares ownership of the mailbox, so a flow thread that still holds the sink after the window has
// closed publishes into a live object.
class WindowSink : public ScreenSink {
 public:
  explicit WindowSink(std::shared_ptr<Mailbox> box) : box_(std::move(box)) {}
  void publish(const Screen& screen) override {
    // Held until the event is posted, so close_mailbox cannot come between the check of open and
    // the push. SDL shuts down after that call, so no late publish reaches a stopped SDL.
    std::lock_guard lock(box_->mutex);
    if (!box_->open) return;
    box_->screens.push_back(screen);
    SDL_Event wake{};
    wake.type = box_->event_type;
    SDL_PushEvent(&wake);
  }

 private:
  std::shared_ptr<Mailbox> box_;
};

// Hands out the oldest screen, so screens are shown in the order they were published; none when
// the queue is empty.
std::optional<Screen> take_screen(Mailbox& box) {
  std::lock_guard lock(box.mutex);
  if (box.screens.empty()) return std::nullopt;
  Screen s = std::move(box.screens.front());
  box.screens.pop_front();
  return s;
}

void close_mailbox(Mailbox& box) {
  std::lock_guard lock(box.mutex);
  box.open = false;
  box.screens.clear();
}

// SDL's error text is empty when no error was recorded, hence the fallback.
std::string sdl_error() {
  const char* e = SDL_GetError();
  return e && *e ? e : "unknown error";
}

// Typed characters take another route: they arrive as SDL_TEXTINPUT and become Key::Character in
// dispatch. Their key-down events mostly end as Key::Other, which WindowState ignores, so a digit
// is not entered twice.
Key key_of(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_UP:
      return Key::Up;
    case SDLK_PAGEDOWN:
      return Key::PageDown;
    case SDLK_PAGEUP:
      return Key::PageUp;
    case SDLK_END:
      return Key::End;
    case SDLK_HOME:
      return Key::Home;
    case SDLK_ESCAPE:
      return Key::Escape;
    default:
      return Key::Other;
  }
}

// Shuts SDL down on each return after a successful SDL_Init. It is declared before the Shell, so
// the window and cursors are freed first.
struct SdlSession {
  ~SdlSession() { SDL_Quit(); }
};

// The platform side of one open window: its SDL window, the canvas it
// presents and the cursor shapes.
class Shell {
 public:
  Shell(WindowState& state, Resources& resources, std::function<void(const Screen&)> presented)
      : state_(state), resources_(resources), presented_(std::move(presented)) {}
  ~Shell() {
    if (hand_) SDL_FreeCursor(hand_);
    if (arrow_) SDL_FreeCursor(arrow_);
    if (window_) SDL_DestroyWindow(window_);
  }
  // A copy would free the same window and cursors twice.
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  Result<void> create(const std::string& title) {
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 560, 640,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return error(fmt::format("window: {}", sdl_error()));
    SDL_SetWindowMinimumSize(window_, 460, 520);
    // Asked for here so that a missing frame buffer is reported as a failure to open, before
    // anything is drawn.
    if (!SDL_GetWindowSurface(window_)) return error(fmt::format("surface: {}", sdl_error()));
    // Either cursor may be null; follow_hover then leaves the pointer as it is.
    hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    // The first frame is drawn while hidden, so the window never shows empty.
    if (auto drawn = redraw(); !drawn) return drawn;
    SDL_ShowWindow(window_);
    SDL_SetWindowAlwaysOnTop(window_, SDL_TRUE);
    SDL_RaiseWindow(window_);
    // Set after the hidden frame, so that frame cannot count as shown. The redraw requested next
    // finds the flag, drops the always-on-top state and calls frame_shown.
    raised_ = true;
    state_.request_redraw();
    return {};
  }

  // A window without area is skipped and counts as success, so the loop goes on. An error here
  // ends the loop.
  Result<void> redraw() {
    int w = 0, h = 0, lw = 0, lh = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    SDL_GetWindowSize(window_, &lw, &lh);
    if (w <= 0 || h <= 0 || lw <= 0) return {};
    // Physical pixels per logical pixel: 1120 pixels across a width of 560 give 2.0.
    const float scale = static_cast<float>(w) / static_cast<float>(lw);
    if (!canvas_.valid() || canvas_.width() != w || canvas_.height() != h) {
      canvas_ = Canvas(w, h, scale);
      if (!canvas_.valid()) return {};
    }
    // Set on each frame, since the scale can change while the pixel size, and so the canvas, stays
    // the same.
    canvas_.set_scale(scale);
    state_.draw(canvas_, resources_.text, resources_.logo);
    if (auto shown = present(); !shown) return shown;
    if (presented_) presented_(state_.screen());
    // Runs once, on the first frame presented while SDL reports the window as shown.
    if (raised_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN)) {
      SDL_SetWindowAlwaysOnTop(window_, SDL_FALSE);
      raised_ = false;
      state_.frame_shown();
    }
    return {};
  }

  // The pointer shape follows the hover that input changed.
  void follow_hover() {
    // The last shape is remembered, so SDL is called only when the hover changes between an action
    // and none.
    const bool hand = state_.hand_cursor();
    if (hand == hand_shown_) return;
    hand_shown_ = hand;
    if (SDL_Cursor* c = hand ? hand_ : arrow_) SDL_SetCursor(c);
  }

  float logical_width() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return static_cast<float>(w);
  }
  float logical_height() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return static_cast<float>(h);
  }

 private:
  Result<void> present() {
    // Fetched again for each frame, because a resize makes the earlier surface invalid.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return error(fmt::format("resize: {}", sdl_error()));
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return error(fmt::format("resize: {}", sdl_error()));
    const std::uint32_t* src = canvas_.begin_pixels();
    const int src_stride = canvas_.stride_words();
    // The window may have changed size since the canvas was made; copying only the common area
    // stays inside both buffers.
    const int rows = std::min(surface->h, canvas_.height());
    const int cols = std::min(surface->w, canvas_.width());
    // Both formats keep red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, as the word
    // does, so it can be stored unchanged.
    const bool plain =
        surface->format->format == SDL_PIXELFORMAT_RGB888 || surface->format->format == SDL_PIXELFORMAT_ARGB8888;
    for (int y = 0; y < rows; ++y) {
      // The surface's pitch counts bytes, so the row is found through a byte pointer; the canvas
      // stride counts 32-bit words.
      auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch);
      for (int x = 0; x < cols; ++x) {
        const std::uint32_t word = surface_word(src[y * src_stride + x]);
        dst[x] = plain ? word
                       : SDL_MapRGB(surface->format, static_cast<Uint8>(word >> 16), static_cast<Uint8>(word >> 8),
                                    static_cast<Uint8>(word));
      }
    }
    canvas_.end_pixels();
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (SDL_UpdateWindowSurface(window_) != 0) return error(fmt::format("resize: {}", sdl_error()));
    return {};
  }

  // Both references must outlive the Shell; open_window declares their objects before it.
  WindowState& state_;
  Resources& resources_;
  std::function<void(const Screen&)> presented_;
  SDL_Window* window_ = nullptr;
  SDL_Cursor* hand_ = nullptr;
  SDL_Cursor* arrow_ = nullptr;
  bool hand_shown_ = false;
  bool raised_ = false;
  Canvas canvas_;
};

void dispatch(const SDL_Event& e, WindowState& state, Shell& shell, Mailbox& box) {
  switch (e.type) {
    case SDL_QUIT:
      state.close_requested();
      return;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          state.close_requested();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          state.focus_gained();
          break;
        case SDL_WINDOWEVENT_LEAVE:
          state.cursor_left();
          break;
        // No size is taken from the event: redraw measures the window itself and replaces the
        // canvas if needed.
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          state.request_redraw();
          break;
        default:
          break;
      }
      return;
    case SDL_MOUSEMOTION:
      // SDL also makes mouse events out of touches. They are dropped here and below because the
      // finger events already cover them, and a tap would otherwise act twice.
      if (e.motion.which != SDL_TOUCH_MOUSEID)
        state.cursor_moved(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      // Moves the cursor first, so the press or release is tested at its own position and not at
      // that of the last motion.
      state.cursor_moved(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      state.mouse_button(e.type == SDL_MOUSEBUTTONDOWN);
      return;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
      state.wheel_lines(e.wheel.preciseY);
      return;
    case SDL_FINGERDOWN:
      // SDL gives finger positions as fractions of the window: 0.5 across a width of 560 becomes
      // 280 logical pixels.
      state.touch_started(e.tfinger.fingerId, e.tfinger.x * shell.logical_width(),
                          e.tfinger.y * shell.logical_height());
      return;
    case SDL_FINGERMOTION:
      state.touch_moved(e.tfinger.fingerId, e.tfinger.y * shell.logical_height());
      return;
    case SDL_FINGERUP:
      state.touch_ended(e.tfinger.fingerId, e.tfinger.x * shell.logical_width(), e.tfinger.y * shell.logical_height());
      return;
    case SDL_KEYDOWN: {
      const bool shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
      state.key_pressed(key_of(e.key.keysym.sym), e.key.repeat != 0, shift);
      return;
    }
    case SDL_TEXTINPUT:
      state.key_pressed(Key::Character, false, false, e.text.text);
      return;
    default:
      // The type is assigned at run time, so it cannot be a case label. Each wake-up takes one
      // screen, matching the one event posted per screen.
      if (e.type == box.event_type)
        if (auto screen = take_screen(box)) state.screen_arrived(std::move(*screen));
      return;
  }
}

}  // namespace

// Only the first two letters count: "FR-ca" and "fr_CA" both give French, while "C" is too short
// and gives English.
Lang parse_language(std::string_view text) {
  if (text.size() < 2) return Lang::English;
  const auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
  const std::string two{lower(text[0]), lower(text[1])};
  if (two == "ar") return Lang::Arabic;
  if (two == "fr") return Lang::French;
  return Lang::English;
}

// A registry value that is absent or cannot be converted falls through to LANG, and without LANG
// the result is English.
Lang user_language() {
  if (const auto root = platform::registry::default_root()) {
    const platform::registry::Store store(*root);
    if (auto value = store.get("Control Panel\\International", "LocaleName"); value && *value) {
      if (auto name = platform::registry::utf8_from_utf16le((*value)->data)) return parse_language(*name);
    }
  }
  const char* lang = std::getenv("LANG");
  return parse_language(lang ? lang : "");
}

Result<void> open_window(WindowOptions o) {
  const Lang lang = o.language ? *o.language : user_language();
  Screen first = o.context->failure ? Screen{screens::Checking{}} : first_screen(*o.context);
  // Filled in before WindowState is built, since its constructor already reads the clock.
  if (!o.clock) o.clock = [] { return std::chrono::steady_clock::now(); };
  if (!o.act) o.act = [context = o.context](Action a, const SinkPtr& sink) { handle_action(context, a, sink); };

  // Otherwise SDL adds a quit event when the last window is closed, and one click would request
  // the close twice.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The first click on a window that is not yet focused is a click like any
  // other: SDL's X11 driver drops a press that comes within a few ms of the
  // focus it brings, and a person who clicks "Restore" on a window they have
  // just brought up must not have to click twice.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return error(fmt::format("event loop: {}", sdl_error()));
  SdlSession session;
  // Without a display SDL falls back to drivers that draw nowhere. A window
  // no one can see must not keep a person or a restore waiting, so those are
  // taken only when asked for by name (the tests and the self-test do).
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string_view driver_name = driver ? driver : "";
  if (!std::getenv("SDL_VIDEODRIVER") && (driver_name == "offscreen" || driver_name == "dummy"))
    return error(fmt::format("event loop: no display (SDL's {} driver)", driver_name));
  auto box = std::make_shared<Mailbox>();
  // SDL returns the largest Uint32 when it has no event number left to give.
  box->event_type = SDL_RegisterEvents(1);
  if (box->event_type == static_cast<Uint32>(-1)) return error(fmt::format("event loop: {}", sdl_error()));
  const SinkPtr sink = std::make_shared<WindowSink>(box);

  auto resources = load_resources();
  if (!resources) return error(resources.error());
  const std::string title{text(lang, TextKey::title)};
  // The action callback refers to the local o and sink, which are declared earlier and so outlive
  // the state.
  WindowState state(
      lang, std::move(first), [&](Action a) { o.act(a, sink); }, o.auto_close, o.clock,
      self_test_from(std::getenv("TIVRA_RECOVERY_SELFTEST")));
  // Started after the resources have loaded, so a failure there starts no work. Screens published
  // before the loop runs wait in the mailbox. The exchange empties the option, so the worker
  // starts once.
  if (o.start_worker) std::exchange(o.start_worker, nullptr)(sink);

  Result<void> outcome;
  {
    Shell shell(state, **resources, o.presented);
    outcome = shell.create(title);
    while (outcome.ok() && !state.exit_requested()) {
      // Pending frames go before waiting. The continue checks the exit again, as showing a frame
      // can request it.
      if (state.take_redraw()) {
        outcome = shell.redraw();
        continue;
      }
      // This call can itself request the exit when the auto close has run out, hence the check
      // after it.
      const auto wake = state.next_wake_up();
      if (state.exit_requested()) break;
      SDL_Event e;
      int got = 0;
      if (wake) {
        // Rounded up: 0.4 ms left becomes a wait of 1 ms, where 0 would make the loop spin until
        // the deadline. A deadline already past gives 0.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*wake - o.clock());
        got = SDL_WaitEventTimeout(&e, static_cast<int>(std::max<std::int64_t>(wait.count(), 0)));
        // A timeout means that an animation frame or the auto close is due.
        if (!got) state.request_redraw();
      } else if (!(got = SDL_WaitEvent(&e))) {
        outcome = error(fmt::format("event loop: {}", sdl_error()));
        break;
      }
      if (got) dispatch(e, state, shell, *box);
      // Also needed after a timeout, since drawing a frame can change the hover.
      shell.follow_hover();
    }
  }
  close_mailbox(*box);
  return outcome;
}

}  // namespace tivra::recovery::window
