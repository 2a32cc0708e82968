// The whole bridge as the start-up runs it: window "main" exists before the
// setup step, its zoom reaches each page of "main" when it connects, events
// reach only subscribed pages, a reload asked of the window reaches its
// pages, replies of commands that finish on other threads arrive, and
// SIGTERM ends the run with code 0; the offline database's calls through it
// are bounded.
#include <gmock/gmock.h>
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
    if (!text) return error(text.error().message());
    auto info = json::parse(*text);
    if (!info) return error(info.error().message());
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

  ASSERT_TRUE(ran) << ran.error().message();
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
  sql.display_budget = std::chrono::milliseconds(200);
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
  ASSERT_TRUE(ran) << ran.error().message();
  EXPECT_EQ(loaded, std::optional<std::string>(R"({"id":1,"ok":true,"value":"sqlite:tivra-offline.db"})"));
  EXPECT_EQ(
      stopped,
      std::optional<std::string>(
          R"({"id":1,"ok":false,"error":"the statement was stopped after 200 ms: a read may take no longer","code":"sql.aborted"})"));
  EXPECT_EQ(huge,
            std::optional<std::string>(R"({"id":2,"ok":false,"error":"string or blob too big","code":"sql.failed"})"));
  EXPECT_EQ(after_budget, std::optional<std::string>(R"({"id":2,"ok":true,"value":[{"one":1}]})"));
  EXPECT_TRUE(running);
  EXPECT_EQ(after_close, std::optional<std::string>(R"({"id":3,"ok":true,"value":[{"two":2}]})"));
  std::filesystem::remove_all(folder);
}

// The next answer on a page's socket, passing over what is not an answer.
std::optional<std::string> next_answer(testing::TestPage& page) {
  for (int frames = 0; frames < 100; ++frames) {
    auto text = page.socket().read_text_frame();
    if (!text) return std::nullopt;
    if (text->starts_with(R"({"id":)")) return text;
  }
  return std::nullopt;
}

// Two pages of window "main" (a second tab) ring an offline sale each, their
// statements interleaved, while two customer displays read without end.
// The second page's BEGIN waits for the first page's COMMIT, where it used
// to fail inside it; both sales stand; and neither sale waits for the
// displays, whose reads end only as their pages close (time stands still).
TEST(BridgeRun, TwoPagesSalesStandWhileTheDisplaysRead) {
  const auto folder = std::filesystem::temp_directory_path() / fmt::format("tivra-bridge-sales-{}", ::getpid());
  std::filesystem::remove_all(folder);
  auto clock = std::make_shared<offline_db::testing::SteppingClock>(std::chrono::milliseconds(0));
  offline_db::SqlBridgeOptions sql;
  sql.data_folder = [folder] { return std::optional<std::filesystem::path>(folder); };
  sql.clock = offline_db::testing::stepping(clock);
  CommandTable commands;
  register_sql_commands(commands, std::make_shared<offline_db::SqlBridge>(std::move(sql)));

  const std::string endless =
      "WITH RECURSIVE c(x) AS (SELECT (SELECT count(*) FROM terminal_identity) UNION ALL SELECT x+1 FROM c) "
      "SELECT count(*) FROM c";
  auto sale = [](const std::string& id, int number) {
    return std::vector<std::string>{
        "BEGIN IMMEDIATE",
        "INSERT INTO outbox (client_request_id, business_id, register_id, kind, version, rung_at, status, attempts, "
        "next_attempt_at, payload) VALUES ('" +
            id + "', 'b', 'r', 'sale', 1, 1, 'pending', 0, 0, '{}')",
        "INSERT INTO number_state (business_id, register_id, day, band, next_seq, updated_at) VALUES ('b', 'r', 'd', "
        "1, " +
            std::to_string(number) + ", 1) ON CONFLICT DO UPDATE SET next_seq = excluded.next_seq",
        "DELETE FROM local_carts WHERE cart_id = '" + id + "'",
        "COMMIT",
    };
  };
  std::vector<std::optional<std::string>> first, second;
  std::optional<std::string> b_begin, sales, display_refused;
  bool reading = false;
  const auto dir = folder / "run";
  auto ran = run_with_pages(bridge_options(dir), commands, {}, [&](const RunningBridge& bridge) {
    testing::TestPage a(bridge.port, bridge.main_token);
    testing::TestPage b(bridge.port, bridge.main_token);
    a.call(1, "plugin:sql|load", R"({"db":"sqlite:tivra-offline.db"})");
    {
      testing::TestPage board(bridge.port, bridge.display_token);
      testing::TestPage other_board(bridge.port, bridge.display_token);
      const auto reads = clock->reads();
      board.send(1, "plugin:sql|select", sql_args(endless));
      other_board.send(1, "plugin:sql|select", sql_args(endless));
      reading = clock->wait_for_reads_beyond(reads + 3);
      display_refused = board.call(2, "plugin:sql|select", sql_args("SELECT 1"));

      const auto a_sale = sale("sale-a", 7);
      const auto b_sale = sale("sale-b", 8);
      std::uint64_t id = 10;
      for (std::size_t i = 0; i < 2; ++i) first.push_back(a.call(++id, "plugin:sql|execute", sql_args(a_sale[i])));
      b.send(100, "plugin:sql|execute", sql_args(b_sale[0]));
      for (std::size_t i = 2; i < a_sale.size(); ++i) {
        first.push_back(a.call(++id, "plugin:sql|execute", sql_args(a_sale[i])));
      }
      b_begin = next_answer(b);
      for (std::size_t i = 1; i < b_sale.size(); ++i) {
        second.push_back(b.call(++id, "plugin:sql|execute", sql_args(b_sale[i])));
      }
      sales = a.call(++id, "plugin:sql|select",
                     sql_args("SELECT group_concat(client_request_id) AS ids, (SELECT next_seq FROM number_state) AS "
                              "n FROM (SELECT client_request_id FROM outbox ORDER BY 1)"));
    }
  });
  ASSERT_TRUE(ran) << ran.error().message();
  EXPECT_TRUE(reading);
  EXPECT_THAT(display_refused, ::testing::Optional(::testing::HasSubstr("has a call in flight already")));
  for (const auto& answer : first) EXPECT_THAT(answer, ::testing::Optional(::testing::HasSubstr(R"("ok":true)")));
  EXPECT_THAT(b_begin, ::testing::Optional(::testing::StartsWith(R"({"id":100,"ok":true)")));
  for (const auto& answer : second) EXPECT_THAT(answer, ::testing::Optional(::testing::HasSubstr(R"("ok":true)")));
  EXPECT_THAT(sales, ::testing::Optional(::testing::HasSubstr(R"([{"ids":"sale-a,sale-b","n":8}])")));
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
    ASSERT_TRUE(ran) << ran.error().message();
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
