// The whole bridge as the start-up runs it: window "main" exists before the
// setup step, its zoom reaches each page of "main" when it connects, events
// reach only subscribed pages, a reload asked of the window reaches its
// pages, replies of commands that finish on other threads arrive, and
// SIGTERM ends the run with code 0; the offline database's calls through it
// are bounded.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fmt/format.h>
#include <thread>

#include "core/json_read.h"
#include "core/json_write.h"
#include "offline_db/sql_commands.h"
#include "offline_db/tests/stepping_clock.h"
#include "platform/atomic_file.h"
#include "shell/bridge/bridge.h"
#include "shell/bridge/tests/bridge_test_client.h"

namespace tivra::till::shell {
namespace {

class NoOtherTill : public SingleInstance {
 public:
  bool handed_over() const override { return false; }
  void listen(std::function<void()>) override {}
};

struct Seen {
  std::optional<std::string> zoom, listened, event, reload, task, refused;
};

// What a page of window "main" does, from a thread of its own.
Seen page_session(std::uint16_t port, const std::string& token, App app, std::function<void()> reload_main) {
  Seen seen;
  testing::TestSocket socket(port);
  socket.send_all(testing::websocket_request(port, "/__tivra/ipc?token=" + token,
                                             fmt::format("Origin: http://127.0.0.1:{}\r\n", port)));
  if (socket.read_answer().status != 101) return seen;
  seen.zoom = socket.read_text_frame();
  socket.send_text_frame(R"({"id":1,"cmd":"plugin:event|listen","args":{"event":"tivra://test"}})");
  seen.listened = socket.read_text_frame();
  (void)app.emit("tivra://not-listened", "1");
  (void)app.emit("tivra://test", R"({"n":7})");
  seen.event = socket.read_text_frame();
  app.post_main(reload_main);
  seen.reload = socket.read_text_frame();
  socket.send_text_frame(R"({"id":2,"cmd":"later","args":{}})");
  seen.task = socket.read_text_frame();
  socket.send_text_frame("{not json");
  seen.refused = socket.read_text_frame();
  return seen;
}

struct RunningBridge {
  std::uint16_t port = 0;
  std::string main_token, display_token;
  App app;
};

// Runs the bridge over `commands` on this thread while `pages` runs on a
// thread of its own with the bridge's port and tokens, after the setup of
// `hooks`; the bridge stops when the pages are done, unless `pages_stop_it`
// says that the pages end the run themselves.
Result<int> run_with_pages(const Options& options, const CommandTable& commands, Hooks hooks,
                           const std::function<void(const RunningBridge&)>& pages, bool pages_stop_it = false) {
  std::thread thread;
  auto setup = std::move(hooks.setup);
  hooks.setup = [&](App& app) -> Result<void> {
    if (setup) {
      if (auto ready = setup(app); !ready) return ready;
    }
    auto text = platform::read_file(*options.bridge_info_file);
    if (!text) return error(text.error());
    auto info = json::parse(*text);
    if (!info) return error(info.error());
    RunningBridge bridge{(*info)["port"].get<std::uint16_t>(), (*info)["tokens"]["main"].get<std::string>(),
                         (*info)["tokens"]["customer-display"].get<std::string>(), app};
    thread = std::thread([&pages, bridge, pages_stop_it] {
      pages(bridge);
      if (!pages_stop_it) ::kill(::getpid(), SIGTERM);
    });
    return {};
  };
  NoOtherTill instance;
  auto runtime = std::make_shared<Runtime>(1, 2);
  auto ran = run_bridge(options, runtime, commands, std::move(hooks), instance);
  if (thread.joinable()) thread.join();
  runtime->stop();
  return ran;
}

Options bridge_options(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  Options options;
  options.mode = Options::Mode::bridge;
  options.bridge_info_file = dir / "bridge.json";
  return options;
}

TEST(BridgeRun, ServesWindowMainWithItsZoomEventsReloadAndRepliesUntilStopped) {
  const auto dir = std::filesystem::temp_directory_path() / fmt::format("tivra-bridge-run-{}", ::getpid());
  const Options options = bridge_options(dir);

  CommandTable commands;
  commands.add_task("later", [](App, Invoke) -> asio::awaitable<Answer> { co_return Answer::value("42"); });

  Seen seen;
  unsigned info_mode = 0;
  bool offered_surfaces = false;
  Hooks hooks;
  hooks.offer_print_surfaces = [&](auto) { offered_surfaces = true; };
  hooks.setup = [&](App& app) -> Result<void> {
    auto main = app.window("main");
    if (!main) return error("no window main at setup");
    if (auto zoomed = main->set_zoom(1.25); !zoomed) return zoomed;
    struct stat mode {};
    if (::stat(options.bridge_info_file->c_str(), &mode) == 0) info_mode = mode.st_mode & 0777;
    return {};
  };
  auto ran = run_with_pages(options, commands, std::move(hooks), [&](const RunningBridge& bridge) {
    App app = bridge.app;
    seen = page_session(bridge.port, bridge.main_token, app,
                        [app] { (void)app.window("main")->eval("window.location.reload()"); });
  });

  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(*ran, 0);
  EXPECT_FALSE(offered_surfaces);  // a browser has no print surface of the till's
  EXPECT_EQ(seen.zoom, std::optional<std::string>(R"({"control":"zoom","factor":1.25})"));
  ASSERT_TRUE(seen.listened);
  EXPECT_NE(seen.listened->find(R"({"id":1,"ok":true,"value":)"), std::string::npos) << *seen.listened;
  EXPECT_EQ(seen.event, std::optional<std::string>(R"({"event":"tivra://test","payload":{"n":7}})"));
  EXPECT_EQ(seen.reload, std::optional<std::string>(R"({"control":"reload"})"));
  EXPECT_EQ(seen.task, std::optional<std::string>(R"({"id":2,"ok":true,"value":42})"));
  ASSERT_TRUE(seen.refused);
  EXPECT_NE(seen.refused->find(R"({"id":null,"ok":false,"error":"the message is not JSON)"), std::string::npos)
      << *seen.refused;

  EXPECT_EQ(info_mode, 0600u);
  // Its tokens died with the bridge, and so did the file.
  EXPECT_FALSE(std::filesystem::exists(*options.bridge_info_file));
  std::filesystem::remove_all(dir);
}

std::string sql_args(const std::string& query) {
  return fmt::format(R"({{"db":"sqlite:tivra-offline.db","query":{},"values":[]}})", json::string_literal(query));
}

// The customer display's runaway read ends at its budget; one whose page
// closes ends at once; a value too large to answer is refused where it would
// be made; and window "main" is answered after each.
TEST(BridgeRun, APagesRunawayReadEndsAtItsBudgetOrWhenThePageCloses) {
  const auto folder = std::filesystem::temp_directory_path() / fmt::format("tivra-bridge-sql-{}", ::getpid());
  std::filesystem::remove_all(folder);
  auto clock = std::make_shared<offline_db::testing::SteppingClock>();
  offline_db::SqlBridgeOptions sql;
  sql.data_folder = [folder] { return std::optional<std::filesystem::path>(folder); };
  sql.read_budget = std::chrono::milliseconds(200);
  sql.clock = offline_db::testing::stepping(clock);
  CommandTable commands;
  register_sql_commands(commands, std::make_shared<offline_db::SqlBridge>(std::move(sql)));

  const std::string endless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT count(*) FROM c";
  std::optional<std::string> loaded, stopped, huge, after_budget, after_close;
  bool running = false;
  const auto dir = folder / "run";
  auto ran = run_with_pages(bridge_options(dir), commands, {}, [&](const RunningBridge& bridge) {
    testing::TestPage main(bridge.port, bridge.main_token);
    loaded = main.call(1, "plugin:sql|load", R"({"db":"sqlite:tivra-offline.db"})");
    {
      testing::TestPage display(bridge.port, bridge.display_token);
      stopped = display.call(1, "plugin:sql|select", sql_args(endless));
      huge = display.call(2, "plugin:sql|select", sql_args("SELECT zeroblob(300000000) AS b"));
      after_budget = main.call(2, "plugin:sql|select", sql_args("SELECT 1 AS one"));
      // Time stands still now: only the closing page can end its read.
      clock->set_step(std::chrono::milliseconds(0));
      const auto reads = clock->reads();
      display.send(3, "plugin:sql|select", sql_args(endless));
      running = clock->wait_for_reads_beyond(reads + 3);
    }
    after_close = main.call(3, "plugin:sql|select", sql_args("SELECT 2 AS two"));
  });
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(loaded, std::optional<std::string>(R"({"id":1,"ok":true,"value":"sqlite:tivra-offline.db"})"));
  EXPECT_EQ(stopped,
            std::optional<std::string>(
                R"({"id":1,"ok":false,"error":"the statement was stopped after 200 ms: a read may take no longer"})"));
  EXPECT_EQ(huge, std::optional<std::string>(R"({"id":2,"ok":false,"error":"string or blob too big"})"));
  EXPECT_EQ(after_budget, std::optional<std::string>(R"({"id":2,"ok":true,"value":[{"one":1}]})"));
  EXPECT_TRUE(running);
  EXPECT_EQ(after_close, std::optional<std::string>(R"({"id":3,"ok":true,"value":[{"two":2}]})"));
  std::filesystem::remove_all(folder);
}

// The page's close of window "main" stands for the person's: the pages that
// listen to the close request are told and decide, and a page's destroy ends
// the run; with no page listening the close ends it at once.
TEST(BridgeRun, ClosingWindowMainAsksThePagesThatListen) {
  const auto dir = std::filesystem::temp_directory_path() / fmt::format("tivra-bridge-close-{}", ::getpid());
  for (bool listening : {true, false}) {
    SCOPED_TRACE(listening ? "a page listens" : "no page listens");
    const Options options = bridge_options(dir);
    std::optional<std::string> told, answered;
    auto ran = run_with_pages(
        options, CommandTable{}, Hooks{},
        [&](const RunningBridge& bridge) {
          testing::TestPage main(bridge.port, bridge.main_token);
          testing::TestPage other(bridge.port, bridge.main_token);
          if (listening) {
            (void)main.call(1, "plugin:event|listen", R"({"event":"tivra://close-requested"})");
            // The event goes out within the command; its answer after.
            (void)other.send(1, "plugin:window|close", "{}");
            told = main.socket().read_text_frame();
            answered = other.socket().read_text_frame();
            (void)main.send(2, "plugin:window|destroy", "{}");
          } else {
            (void)main.send(1, "plugin:window|close", "{}");
          }
        },
        true);
    ASSERT_TRUE(ran) << ran.error();
    EXPECT_EQ(*ran, 0);
    if (listening) {
      EXPECT_EQ(told, std::optional<std::string>(R"({"event":"tivra://close-requested","payload":null})"));
      EXPECT_EQ(answered, std::optional<std::string>(R"({"id":1,"ok":true,"value":null})"));
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(BridgeRun, AFailedSetupEndsWithCode101) {
  Hooks hooks;
  hooks.setup = [](App&) -> Result<void> { return error("failed to resolve app data directory: none"); };
  NoOtherTill instance;
  auto runtime = std::make_shared<Runtime>(1, 1);
  Options options;
  options.mode = Options::Mode::bridge;
  auto ran = run_bridge(options, runtime, CommandTable{}, std::move(hooks), instance);
  runtime->stop();
  ASSERT_TRUE(ran);
  EXPECT_EQ(*ran, 101);
}

}  // namespace
}  // namespace tivra::till::shell
