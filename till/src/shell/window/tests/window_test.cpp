// The real window under a display (Xvfb in CI): its size and background, and
// the page's calls and events through the message handler, with the page
// of tests/site served through the application's scheme.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <mutex>

#include "core/json_read.h"
#include "core/json_write.h"
#include "shell/csp.h"
#include "shell/shell_commands.h"
#include "shell/tests/shell_test_support.h"
#include "shell/window/web_window.h"

namespace tivra::till::shell {
const AssetTable& fixture_asset_table();
}

namespace tivra::till::shell {
namespace {

using testing::pump_until;

// What the page reported, filled by commands that may run on other threads.
struct Seen {
  std::mutex mutex;
  std::optional<json::Value> report;
  std::optional<json::Value> heard;
  int heard_count = 0;
  std::optional<json::Value> resized;
  int loads_finished = 0;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no display (run under xvfb-run)";
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    static bool scheme_registered = false;
    if (!scheme_registered) {
      register_app_scheme(fixture_asset_table(), page_policy(fixture_asset_table()));
      scheme_registered = true;
    }
    shell = std::make_shared<MainLoopShell>();
    runtime = std::make_shared<Runtime>(1, 2);
    app = std::make_shared<App>(shell, runtime);
    register_shell_commands(commands);
    commands.add_main("test_echo", [](App&, const Invoke& invoke) { return Answer::value(invoke.args.dump()); });
    commands.add_main("test_fail",
                      [](App&, const Invoke&) { return Answer::failure("test.failed", "the test command failed"); });
    // On the blocking pool, so the answer comes back from another thread.
    commands.add_pool("test_report", [seen = seen](App&, const Invoke& invoke) {
      std::lock_guard lock(seen->mutex);
      seen->report = invoke.args;
      return Answer::null();
    });
    commands.add_main("test_heard", [seen = seen](App&, const Invoke& invoke) {
      std::lock_guard lock(seen->mutex);
      seen->heard = invoke.args;
      seen->heard_count++;
      return Answer::null();
    });
    commands.add_main("test_resized", [seen = seen](App&, const Invoke& invoke) {
      std::lock_guard lock(seen->mutex);
      seen->resized = invoke.args;
      return Answer::null();
    });
    services.shell = shell;
    services.app = app;
    services.commands = &commands;
    services.on_page_load = [seen = seen](const std::string&, bool finished) {
      if (finished) seen->loads_finished++;
    };
  }

  void TearDown() override {
    if (shell) {
      for (const auto& label : shell->window_labels()) (void)shell->shell_window(label)->destroy();
      testing::pump_ready();
    }
    if (runtime) runtime->stop();
  }

  // Opens the close test page in `mode` and waits until it has reported.
  std::shared_ptr<WebWindow> open_close_page(const std::string& mode) {
    auto window = WebWindow::open(services, WindowSpec{.label = "main", .path = "/close?" + mode});
    EXPECT_TRUE(window.ok()) << window.error().message();
    if (!window.ok()) return nullptr;
    EXPECT_TRUE(pump_until([&] {
      std::lock_guard lock(seen->mutex);
      return seen->report.has_value();
    })) << "the close page never reported";
    return *window;
  }

  bool is_open() { return shell->window("main") != nullptr; }
  // A close is asked through GTK's main loop, not in place: pump until the
  // window is gone, well before the answer limit the test set could close it.
  bool closes() {
    return pump_until([&] { return !is_open(); }, std::chrono::seconds(10));
  }

  std::shared_ptr<Seen> seen = std::make_shared<Seen>();
  std::shared_ptr<MainLoopShell> shell;
  std::shared_ptr<Runtime> runtime;
  std::shared_ptr<App> app;
  CommandTable commands;
  WindowServices services;
};

// The colour of the view's centre pixel, from a snapshot of what it shows.
std::optional<std::array<int, 3>> centre_colour(WebKitWebView* view) {
  cairo_surface_t* surface = nullptr;
  bool done = false;
  webkit_web_view_get_snapshot(
      view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<std::pair<cairo_surface_t**, bool*>*>(data);
        *out->first = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        *out->second = true;
      },
      new std::pair<cairo_surface_t**, bool*>(&surface, &done));
  if (!pump_until([&] { return done; }) || surface == nullptr) return std::nullopt;
  cairo_surface_flush(surface);
  int width = cairo_image_surface_get_width(surface);
  int height = cairo_image_surface_get_height(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  const auto* pixel = reinterpret_cast<const std::uint32_t*>(data + (height / 2) * stride) + width / 2;
  std::array<int, 3> rgb{static_cast<int>((*pixel >> 16) & 0xff), static_cast<int>((*pixel >> 8) & 0xff),
                         static_cast<int>(*pixel & 0xff)};
  cairo_surface_destroy(surface);
  return rgb;
}

TEST_F(WindowTest, OpensAt1280By800WithTheDarkBackground) {
  auto window = WebWindow::open(services, WindowSpec{.label = "main", .path = "/index.html"});
  ASSERT_TRUE(window.ok()) << window.error().message();
  GtkWindow* gtk = GTK_WINDOW((*window)->gtk_window());
  EXPECT_STREQ(gtk_window_get_title(gtk), "Tivra POS");
  EXPECT_TRUE(gtk_window_get_decorated(gtk));
  ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(gtk)); }));
  int width = 0;
  int height = 0;
  gtk_window_get_size(gtk, &width, &height);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 800);

  // The test page paints nothing of its own, so what shows is the colour
  // the window has before any page paints.
  auto colour = centre_colour((*window)->view());
  ASSERT_TRUE(colour.has_value());
  EXPECT_EQ(*colour, (std::array<int, 3>{10, 10, 11}));
}

TEST_F(WindowTest, ThePageCallsCommandsAndHearsEventsThroughTheShell) {
  // The page is told the server's origin, path dropped, as the policy allows it.
  ::setenv("TIVRA_API_URL", "http://127.0.0.1:40123/trpc", 1);
  auto window = WebWindow::open(services, WindowSpec{.label = "main", .path = "/settings/users"});
  ::unsetenv("TIVRA_API_URL");
  ASSERT_TRUE(window.ok()) << window.error().message();
  ASSERT_TRUE(pump_until(
      [&] {
        std::lock_guard lock(seen->mutex);
        return seen->report.has_value();
      },
      std::chrono::milliseconds(20000)))
      << "the page never reported";
  json::Value report;
  {
    std::lock_guard lock(seen->mutex);
    report = *seen->report;
  }
  EXPECT_EQ(report["label"], "main");
  EXPECT_EQ(report["platform"], "linux");
  EXPECT_EQ(report["serverUrl"], "http://127.0.0.1:40123");
  EXPECT_EQ(report["secure"], true);
  EXPECT_EQ(report["randomUUID"], true);
  EXPECT_EQ(report["stylesheet"], true);
  // The page policy: no inline script, no eval.
  EXPECT_EQ(report["inlineRan"], false);
  EXPECT_EQ(report["evalRan"], false);
  EXPECT_EQ(report["echo"]["value"]["text"], "it's </script>\u2028");
  EXPECT_EQ(report["failure"]["error"], "the test command failed");
  EXPECT_EQ(report["missing"]["error"], "Command no_such_command not found");
  // A failure reaches the page as an Error with the error's kind beside its words.
  EXPECT_EQ(report["failure"]["isError"], true);
  EXPECT_EQ(report["failure"]["code"], "test.failed");
  EXPECT_EQ(report["missing"]["code"], "command.notFound");
  EXPECT_EQ(report["listened"]["value"], "function");
  EXPECT_EQ(seen->loads_finished, 1);

  // An event with text that would break a pasted script arrives intact.
  std::string payload;
  json::ObjectWriter(payload).string_field("text", "it's </script>\u2028\"`${x}`").close();
  ASSERT_TRUE(app->emit("test-event", payload).ok());
  ASSERT_TRUE(pump_until([&] {
    std::lock_guard lock(seen->mutex);
    return seen->heard.has_value();
  }));
  EXPECT_EQ((*seen->heard)["event"], "test-event");
  EXPECT_EQ((*seen->heard)["payload"]["text"], "it's </script>\u2028\"`${x}`");

  // A resize reaches the window's own page.
  {
    std::lock_guard lock(seen->mutex);
    seen->resized.reset();
  }
  gtk_window_resize(GTK_WINDOW((*window)->gtk_window()), 1000, 700);
  ASSERT_TRUE(pump_until([&] {
    std::lock_guard lock(seen->mutex);
    return seen->resized.has_value() && (*seen->resized)["width"] == 1000;
  }));
  EXPECT_EQ((*seen->resized)["height"], 700);

  // The till's reload runs the page again, with the shell's object in place.
  {
    std::lock_guard lock(seen->mutex);
    seen->report.reset();
  }
  ASSERT_TRUE((*window)->eval("window.location.reload()").ok());
  EXPECT_TRUE(pump_until(
      [&] {
        std::lock_guard lock(seen->mutex);
        return seen->report.has_value() && seen->loads_finished == 2;
      },
      std::chrono::milliseconds(20000)));
}

TEST_F(WindowTest, ClosingTheWindowRemovesItFromTheShell) {
  std::vector<std::string> closed;
  services.on_closed = [&](const std::string& label) { closed.push_back(label); };
  auto window = WebWindow::open(services, WindowSpec{.label = "customer-display", .path = "/display"});
  ASSERT_TRUE(window.ok()) << window.error().message();
  EXPECT_NE(shell->window("customer-display"), nullptr);
  ASSERT_TRUE((*window)->destroy().ok());
  EXPECT_EQ(closed, std::vector<std::string>{"customer-display"});
  EXPECT_EQ(shell->window("customer-display"), nullptr);
  EXPECT_EQ(shell->pages().find((*window)->page_id()), nullptr);
  EXPECT_EQ((*window)->show().error().message(), "window customer-display is closed");
}

TEST_F(WindowTest, APageThatListensDecidesTheClose) {
  services.close_answer_limit = std::chrono::seconds(60);  // this page always takes it
  auto window = open_close_page("hold");
  ASSERT_TRUE(window);
  auto heard = [&](int n) {
    return pump_until([&] {
      std::lock_guard lock(seen->mutex);
      return seen->heard_count == n && !window->close_request_pending();
    });
  };

  // The window manager's close and the page's own "close" both ask the page.
  gtk_window_close(GTK_WINDOW(window->gtk_window()));
  ASSERT_TRUE(heard(1));
  EXPECT_EQ((*seen->heard)["event"], std::string(close_requested_event));
  EXPECT_TRUE(is_open());
  ASSERT_TRUE(window->close().ok());
  ASSERT_TRUE(heard(2));
  EXPECT_TRUE(is_open());

  // The page's answer closes it for real.
  ASSERT_TRUE(app->emit("test-destroy", "null").ok());
  EXPECT_TRUE(pump_until([&] { return !is_open(); }));
}

TEST_F(WindowTest, AWindowWhosePageCannotDecideClosesAtOnce) {
  services.close_answer_limit = std::chrono::seconds(60);
  // No listener: the fixture's main page never asks to be told.
  auto plain = WebWindow::open(services, WindowSpec{.label = "main", .path = "/index.html"});
  ASSERT_TRUE(plain.ok()) << plain.error().message();
  ASSERT_TRUE(pump_until([&] {
    std::lock_guard lock(seen->mutex);
    return seen->report.has_value();
  }));
  ASSERT_TRUE((*plain)->close().ok());
  ASSERT_TRUE(closes());

  // A listener whose web process is gone: its listening went with it.
  seen->report.reset();
  auto crashed = open_close_page("hold");
  ASSERT_TRUE(crashed);
  webkit_web_view_terminate_web_process(crashed->view());
  ASSERT_TRUE(
      pump_until([&] { return !shell->pages().subscribed(crashed->page_id(), std::string(close_requested_event)); }));
  ASSERT_TRUE(crashed->close().ok());
  EXPECT_TRUE(closes());
}

TEST_F(WindowTest, APageThatDoesNotTakeTheCloseRequestDoesNotHoldTheWindow) {
  // Asked once, its answer limit passes while its script is busy.
  services.close_answer_limit = std::chrono::milliseconds(200);
  auto late = open_close_page("hang");
  ASSERT_TRUE(late);
  ASSERT_TRUE(late->close().ok());
  ASSERT_TRUE(pump_until([&] { return late->close_request_pending(); }));
  EXPECT_TRUE(closes());

  // Asked again before it took the first request: the person means it.
  services.close_answer_limit = std::chrono::seconds(60);
  seen->report.reset();
  auto busy = open_close_page("hang");
  ASSERT_TRUE(busy);
  ASSERT_TRUE(busy->close().ok());
  ASSERT_TRUE(pump_until([&] { return busy->close_request_pending(); }));
  EXPECT_TRUE(is_open());
  ASSERT_TRUE(busy->close().ok());
  EXPECT_TRUE(closes());
}

}  // namespace
}  // namespace tivra::till::shell
