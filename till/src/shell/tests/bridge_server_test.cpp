// The bridge's server against a plain socket client: what is refused (no
// token, a foreign Host or Origin, a path outside the table), what is served,
// and the WebSocket that carries a page's messages under its token's label.
#include <glib.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <fmt/format.h>
#include <functional>
#include <thread>

#include "shell/bridge_page.h"
#include "shell/bridge_server.h"
#include "shell/tests/bridge_test_client.h"

namespace tivra::till::shell {
namespace {

using testing::HttpAnswer;
using testing::TestSocket;
using testing::http_request;
using testing::websocket_request;

// Both tokens have 64 characters. The unknown token in the cases below, 64 times 'c', has the same
// length, so only its value can get it refused.
const std::string main_token(64, 'a');
const std::string display_token(64, 'b');

// Entries must stay in path order, because AssetTable finds a path only when its entries are
// sorted. The page carries a module script so that a test can check where the bridge script is put
// in.
constexpr std::array<AssetEntry, 3> fixture_entries = {{
    {"/assets/main-1a2b.js", "text/javascript; charset=utf-8", "console.log('main');", "'sha256-x'"},
    {"/index.html", "text/html; charset=utf-8",
     "<!doctype html><html><head><script type=\"module\" src=\"/assets/main-1a2b.js\"></script></head>"
     "<body><div id=\"root\"></div></body></html>",
     ""},
    {"/version.json", "application/json", "{\"version\":\"0.4.9\"}", ""},
}};

// Starts a fresh server for each test and records what its handlers report. The handlers run while
// with_client turns the main loop on the test's own thread, so the vectors need no lock. The
// client thread should touch only its socket and the locals handed to it.
class BridgeServerTest : public ::testing::Test {
 protected:
  // No port is set in the config; the one the server really listens on is read back after the
  // start, and every request is built from it.
  void SetUp() override {
    BridgeServerConfig config;
    config.assets = &table_;
    config.script = "/* the bridge script */";
    config.content_security_policy = "default-src 'self'";
    BridgeServer::Handlers handlers;
    handlers.opened = [this](BridgeServer::ConnectionId id, const std::string& label) {
      opened_labels.push_back(label);
      last_connection = id;
    };
    handlers.message = [this](BridgeServer::ConnectionId id, const std::string& label, std::string text) {
      messages.push_back(label + " " + text);
      // The echo gives a client something to wait for: once it has arrived, the message is sure to
      // have been recorded. The member server is still null while start runs, but this handler is
      // called only later, from the loop.
      server->send(id, "echo " + text);
    };
    auto started = BridgeServer::start(std::move(config),
                                       BridgeTokens({{"main", main_token}, {"customer-display", display_token}}),
                                       std::move(handlers));
    // A fatal failure here makes gtest skip the test body, so no test goes on with a null server.
    ASSERT_TRUE(started) << started.error();
    server = std::move(started).value();
    port = server->port();
  }

  // Runs the client on a thread of its own while this thread runs the
  // server's main loop, until the client is done.
  void with_client(const std::function<void()>& client) {
    std::atomic<bool> done{false};
    std::thread thread([&] {
      client();
      done = true;
      // The loop may be blocked with no event left to come, and would then never look at done
      // again. The flag is set before the wakeup, and GLib remembers a wakeup that comes before
      // the loop blocks, so none is lost.
      g_main_context_wakeup(nullptr);
    });
    while (!done) g_main_context_iteration(nullptr, TRUE);
    thread.join();
    // Handles what is still pending after the client ended, such as the closing of its socket, so
    // that a test sees the server's state after the disconnect.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }

  // The socket closes at the end of the lambda, and the join in with_client makes the answer
  // readable here without a lock. If nothing was answered, the status stays 0.
  HttpAnswer get(const std::string& request) {
    HttpAnswer answer;
    with_client([&] {
      TestSocket socket(port);
      socket.send_all(request);
      answer = socket.read_answer();
    });
    return answer;
  }

  // Holds the token of window "main", so a request that sends it counts as that window unless its
  // address names another token.
  std::string cookie() const { return fmt::format("Cookie: tivra_bridge={}\r\n", main_token); }

  // Declared before server and so destroyed after it: the config holds just a pointer to this
  // table.
  AssetTable table_{fixture_entries};
  std::unique_ptr<BridgeServer> server;
  std::uint16_t port = 0;
  std::vector<std::string> opened_labels;
  std::vector<std::string> messages;
  BridgeServer::ConnectionId last_connection = 0;
};

TEST_F(BridgeServerTest, ListensOnLoopbackOnly) {
  EXPECT_NE(port, 0);
  EXPECT_EQ(server->origin(), fmt::format("http://127.0.0.1:{}", port));
}

TEST_F(BridgeServerTest, FirstLoadWithTokenServesThePageWithTheBridgeScriptAndSetsTheCookie) {
  const HttpAnswer answer = get(http_request(port, "/?token=" + main_token));
  ASSERT_EQ(answer.status, 200) << answer.head;
  EXPECT_NE(answer.head.find("Set-Cookie: tivra_bridge=" + main_token + "; Path=/; HttpOnly; SameSite=Strict"),
            std::string::npos)
      << answer.head;
  EXPECT_NE(answer.head.find("Content-Security-Policy: default-src 'self'"), std::string::npos);
  // The bridge script has to stand before the page's module, so that the shell's global object is
  // there when the module runs. The two offsets in the body show the order.
  const auto bridge = answer.body.find(R"(<script src="/__tivra/bridge.js" data-label="main"></script>)");
  const auto module = answer.body.find(R"(<script type="module")");
  ASSERT_NE(bridge, std::string::npos) << answer.body;
  EXPECT_LT(bridge, module);
}

// The table has no "/display", so this is the fallback page too; the label comes from the token
// and not from the path.
TEST_F(BridgeServerTest, ThePageOfTheCustomerDisplayTokenIsLabelledByThatToken) {
  const HttpAnswer answer = get(http_request(port, "/display?token=" + display_token));
  ASSERT_EQ(answer.status, 200);
  EXPECT_NE(answer.body.find(R"(data-label="customer-display")"), std::string::npos);
}

struct RequestCase {
  const char* name;
  std::string target;
  bool with_cookie;
  std::string extra_headers;
  int status;
  std::string body_part;
  std::string method = "GET";
  std::optional<std::string> host = std::nullopt;
};

TEST_F(BridgeServerTest, RequestsAreRefusedOrServedByTokenHostOriginAndPath) {
  const std::string own = fmt::format("127.0.0.1:{}", port);
  // A missing token gives 401, a wrong one 403. AssetTable::serve alone would answer
  // "/assets/missing.js" with the page; the bridge answers 404 there and keeps the fallback for
  // routes such as "/settings/users".
  const std::vector<RequestCase> cases = {
      {"no token", "/", false, "", 401, ""},
      {"no token for a file", "/assets/main-1a2b.js", false, "", 401, ""},
      {"a token of no window", "/?token=" + std::string(64, 'c'), false, "", 403, ""},
      {"a wrong cookie", "/", false, "Cookie: tivra_bridge=nope\r\n", 403, ""},
      {"a file with the cookie", "/assets/main-1a2b.js", true, "", 200, "console.log('main');"},
      {"the bridge script", "/__tivra/bridge.js", true, "", 200, "/* the bridge script */"},
      {"a route path falls back to the page", "/settings/users", true, "", 200, "<div id=\"root\">"},
      {"a missing script", "/assets/missing.js", true, "", 404, ""},
      {"a missing file", "/secret.txt", true, "", 404, ""},
      {"another bridge path", "/__tivra/other", true, "", 404, ""},
      {"an encoded escape (refused by the HTTP layer)", "/assets/..%2f..%2fetc%2fpasswd", true, "", 400, ""},
      {"a foreign host", "/", true, "", 403, "", "GET", "evil.example"},
      {"another port", "/", true, "", 403, "", "GET", fmt::format("127.0.0.1:{}", port + 1)},
      {"localhost", "/version.json", true, "", 200, "0.4.9", "GET", fmt::format("localhost:{}", port)},
      {"a foreign origin", "/version.json", true, "Origin: http://evil.example\r\n", 403, ""},
      {"a null origin", "/version.json", true, "Origin: null\r\n", 403, ""},
      {"the own origin", "/version.json", true, "Origin: http://" + own + "\r\n", 200, "0.4.9"},
      {"a post", "/version.json", true, "Content-Length: 0\r\n", 405, "", "POST"},
  };
  for (const auto& c : cases) {
    const std::string headers = (c.with_cookie ? cookie() : std::string()) + c.extra_headers;
    const HttpAnswer answer = get(http_request(port, c.target, headers, c.method, c.host));
    EXPECT_EQ(answer.status, c.status) << c.name << "\n" << answer.head;
    if (!c.body_part.empty()) {
      EXPECT_NE(answer.body.find(c.body_part), std::string::npos) << c.name;
    }
    // A refusal must not carry the script's text along with its status.
    if (c.status != 200) {
      EXPECT_EQ(answer.body.find("console.log"), std::string::npos) << c.name;
    }
  }
}

TEST_F(BridgeServerTest, TheSocketNeedsATokenAndTheOwnOrigin) {
  const std::string own_origin = fmt::format("Origin: http://127.0.0.1:{}\r\n", port);
  struct Case {
    const char* name;
    std::string target;
    std::string headers;
    int status;
  };
  const std::vector<Case> cases = {
      {"no token", "/__tivra/ipc", own_origin, 401},
      {"a token of no window", "/__tivra/ipc?token=" + std::string(64, 'c'), own_origin, 403},
      {"a foreign origin", "/__tivra/ipc?token=" + main_token, "Origin: http://evil.example\r\n", 403},
      {"the token in the address", "/__tivra/ipc?token=" + main_token, own_origin, 101},
      {"the token in the cookie", "/__tivra/ipc", own_origin + cookie(), 101},
  };
  for (const auto& c : cases) {
    const HttpAnswer answer = get(websocket_request(port, c.target, c.headers));
    EXPECT_EQ(answer.status, c.status) << c.name << "\n" << answer.head;
  }
  // Five handshakes, two of them accepted: the opened handler must not run for a refused one.
  EXPECT_EQ(opened_labels, (std::vector<std::string>{"main", "main"}));
}

TEST_F(BridgeServerTest, ASocketCarriesMessagesUnderTheLabelOfItsToken) {
  std::optional<std::string> echoed;
  // The cookie names window "main", the address the customer display: the
  // address wins, so a second tab keeps the window it was opened for.
  const std::string headers = fmt::format("Origin: http://127.0.0.1:{}\r\n", port) + cookie();
  with_client([&] {
    TestSocket socket(port);
    socket.send_all(websocket_request(port, "/__tivra/ipc?token=" + display_token, headers));
    // An ASSERT in this lambda would leave only the lambda, not the test. Returning keeps echoed
    // empty, and the comparisons below then fail.
    if (socket.read_answer().status != 101) return;
    socket.send_text_frame(R"({"id":1,"cmd":"display_size_get","args":{}})");
    // Waiting for the echo also keeps the socket open until the server has handled the message.
    echoed = socket.read_text_frame();
  });
  EXPECT_EQ(opened_labels, (std::vector<std::string>{"customer-display"}));
  EXPECT_EQ(messages, (std::vector<std::string>{R"(customer-display {"id":1,"cmd":"display_size_get","args":{}})"}));
  EXPECT_EQ(echoed, std::optional<std::string>(R"(echo {"id":1,"cmd":"display_size_get","args":{}})"));
  // The client is gone: the server forgot the connection.
  EXPECT_FALSE(server->send(last_connection, "late"));
  EXPECT_TRUE(server->connections_of("customer-display").empty());
}

TEST(BridgeServerStart, AnOccupiedPortIsAnErrorWithThePort) {
  AssetTable table{fixture_entries};
  BridgeServerConfig first;
  first.assets = &table;
  // This server lives to the end of the test and so keeps its port taken while the second one
  // starts. No loop has to run, since start itself reports the failure.
  auto one = BridgeServer::start(first, BridgeTokens({{"main", main_token}}), {});
  ASSERT_TRUE(one);
  BridgeServerConfig second;
  second.assets = &table;
  second.port = (*one)->port();
  auto two = BridgeServer::start(second, BridgeTokens({{"main", main_token}}), {});
  ASSERT_FALSE(two);
  EXPECT_NE(two.error().find(fmt::format("127.0.0.1:{}", second.port)), std::string::npos) << two.error();
}

}  // namespace
}  // namespace tivra::till::shell
