// The recovery window as a person meets it, on a real X display (the test
// runs under xvfb-run) with the real flow over a till with a backup of
// 0.4.8: click Restore, type the PIN on the keypad, watch Working and Done,
// and the window closes 30 s after the first Done on an injected clock.
// Every wait is for a condition (a frame of the screen presented) with a
// deadline, and every click goes to a region the presented frame has.
#include <SDL.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "recovery/flow/flow.h"
#include "recovery/flow/tests/flow_fixture.h"
#include "recovery/window/frame.h"
#include "recovery/window/resources.h"
#include "recovery/window/window.h"
#include "test_text.h"

namespace tivra::recovery::window {
namespace {

using namespace std::chrono_literals;
using recovery::testing::is;

// What the window thread presented, for the driving thread to wait on.
class Presented {
 public:
  void add(const Screen& s) {
    std::lock_guard lock(mutex_);
    frames_.push_back(s);
    changed_.notify_all();
  }
  // Waits for a frame after `from` that satisfies `pred`; none after 30 s.
  template <class Pred>
  std::optional<Screen> wait_for(Pred pred, std::size_t& from) {
    std::unique_lock lock(mutex_);
    std::optional<Screen> found;
    changed_.wait_for(lock, 30s, [&] {
      for (; from < frames_.size(); ++from)
        if (pred(frames_[from])) {
          found = frames_[from++];
          return true;
        }
      return false;
    });
    return found;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Screen> frames_;
};

int run(const std::string& command) { return std::system(command.c_str()); }

// The window's id, once it is mapped.
std::string find_window() {
  for (int i = 0; i < 300; ++i) {
    FILE* p = ::popen("xdotool search --onlyvisible --name '^TIVRA RECOVERY$|^Tivra Recovery$' 2>/dev/null", "r");
    char line[64] = {};
    const bool got = p && std::fgets(line, sizeof line, p) != nullptr;
    if (p) ::pclose(p);
    if (got) return std::string(line, std::strcspn(line, "\n"));
    std::this_thread::sleep_for(50ms);  // polling the X server for the map, not a timing assumption
  }
  return {};
}

// Where an action's region is in the frame the window drew for `screen`
// (the same drawing, offscreen, at the window's size).
std::optional<std::pair<int, int>> centre_of(const Screen& screen, Action action) {
  Canvas canvas(560, 640, 1.0f);
  static const Logo logo = *decode_logo(embedded_mark_png());
  const FrameResult f =
      draw_frame(canvas, testing::test_text_cache(), logo, FrameInput{screen, Lang::English, 0, {}, {}, {}, 0});
  for (const HitRegion& r : f.regions)
    if (same_action(r.action, action))
      return std::pair{static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2)};
  return std::nullopt;
}

class RecoveryWindowOnX : public ::testing::Test, public recovery::testing::TillWithBackup {};

TEST_F(RecoveryWindowOnX, RestoreWithThePinOnTheKeypadThenTheWindowClosesThirtySecondsAfterDone) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  const auto now_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  context->pin_store = recovery::testing::verifier_with(dir / "credentials", "u-7", "4321", now_ms - 60'000);

  std::atomic<std::int64_t> skipped_ms{0};  // the injected clock runs ahead by this much
  Presented presented;
  std::mutex sink_mutex;
  SinkPtr window_sink;
  std::atomic<bool> failed{false};

  std::thread driver([&] {
    auto fail = [&](const std::string& why) {
      ADD_FAILURE() << why;
      failed = true;
      // Ends the loop whatever it shows: Done, then the auto close runs out.
      std::lock_guard lock(sink_mutex);
      skipped_ms += 3'600'000;
      if (window_sink) {
        window_sink->publish(screens::Done{});
      } else {
        SDL_Event quit{};  // before any action: a close request ends the first screen
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
      }
    };
    std::size_t seen = 0;
    auto wait = [&](auto pred, const char* what) {
      auto s = presented.wait_for(pred, seen);
      if (!s) fail(std::string("no frame of ") + what);
      return s;
    };
    auto click = [&](const std::string& id, const Screen& on, Action a) {
      const auto at = centre_of(on, a);
      if (!at) return fail("no region to click"), false;
      run(fmt::format("xdotool mousemove --window {} {} {} click 1", id, at->first, at->second));
      return true;
    };

    const auto ready = wait([](const Screen& s) { return is<screens::Ready>(s); }, "Ready");
    if (!ready) return;
    const std::string id = find_window();
    if (id.empty()) return fail("the window never showed");
    if (!click(id, *ready, {Action::Kind::Restore, 0})) return;

    for (std::uint8_t filled = 0; filled < 4; ++filled) {
      const auto pin = wait(
          [&](const Screen& s) {
            const auto* c = std::get_if<screens::Confirm>(&s);
            return c && c->pin && c->pin->filled == filled;
          },
          "Confirm with the PIN");
      if (!pin) return;
      if (!click(id, *pin, {Action::Kind::Digit, static_cast<std::uint8_t>(4 - filled)})) return;
    }
    const auto full = wait(
        [](const Screen& s) {
          const auto* c = std::get_if<screens::Confirm>(&s);
          return c && c->pin && c->pin->filled == 4;
        },
        "four digits");
    if (!full || !click(id, *full, {Action::Kind::RestoreNow, 0})) return;
    if (!wait([](const Screen& s) { return is<screens::Working>(s); }, "Working")) return;
    if (!wait([](const Screen& s) { return is<screens::Done>(s); }, "Done")) return;

    // 29 s later the window is still there: a republished Done draws again.
    SinkPtr to_window;
    {
      std::lock_guard lock(sink_mutex);
      to_window = window_sink;
    }
    skipped_ms += 29'000;
    to_window->publish(context->current_screen());
    if (!wait([](const Screen& s) { return is<screens::Done>(s); }, "Done 29 s later")) return;
    skipped_ms += 1'000;
    to_window->publish(context->current_screen());  // wakes the loop, which closes
  });

  const auto started = std::chrono::steady_clock::now();
  WindowOptions options;
  options.language = Lang::English;
  options.context = context;
  options.auto_close = 30s;
  options.clock = [&] {
    return started + std::chrono::milliseconds(skipped_ms.load()) + (std::chrono::steady_clock::now() - started);
  };
  options.act = [&](Action a, const SinkPtr& from_window) {
    {
      std::lock_guard lock(sink_mutex);
      window_sink = from_window;
    }
    handle_action(context, a, from_window);
  };
  options.presented = [&](const Screen& s) { presented.add(s); };
  const auto opened = open_window(options);
  driver.join();
  EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error().message());
  ASSERT_FALSE(failed);
  EXPECT_TRUE(is<screens::Done>(context->current_screen()));
  EXPECT_EQ(context->confirmed_user(), "u-7");
  EXPECT_EQ(recovery::testing::live_data(till.data), backup::testing::snapshot_tree(saved.dir / "data"));
}

TEST_F(RecoveryWindowOnX, TheSelfTestOpensDrawsAVisibleFrameAndCloses) {
  ::setenv("TIVRA_RECOVERY_SELFTEST", "1", 1);
  int frames = 0;
  WindowOptions options;
  options.language = Lang::Arabic;
  options.context = context;
  options.presented = [&](const Screen&) { ++frames; };
  const auto opened = open_window(options);
  EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error().message());
  ::unsetenv("TIVRA_RECOVERY_SELFTEST");
  EXPECT_GE(frames, 2) << "the hidden first frame and one while visible";
}

}  // namespace
}  // namespace tivra::recovery::window
