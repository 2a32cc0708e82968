// The bridge's server against a plain socket client: what is refused (no
// token, a foreign Host or Origin, a path outside the table), what is served,
// and the WebSocket that carries a page's messages under its token's label.
#include <arpa/inet.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fmt/format.h>
#include <functional>
#include <thread>

#include "shell/bridge/bridge_page.h"
#include "shell/bridge/bridge_server.h"
#include "shell/bridge/tests/bridge_test_client.h"

namespace tivra::till::shell {
namespace {

using testing::http_request;
using testing::HttpAnswer;
using testing::TestSocket;
using testing::websocket_request;

// Each token is one letter repeated 64 times, so a test can build a token of the same length that
// belongs to no window, such as 64 times 'c'.
const std::string main_token(64, 'a');
const std::string display_token(64, 'b');

// The tests search for parts of these bodies: "console.log('main');" shows that the script was
// served, the root div that the page was, and "0.4.9" that the version file was. Change a body and
// the searched text together.
constexpr std::array<AssetEntry, 3> fixture_entries = {{
    {"/assets/main-1a2b.js", "text/javascript; charset=utf-8", "console.log('main');", "'sha256-x'"},
    {"/index.html", "text/html; charset=utf-8",
     "<!doctype html><html><head><script type=\"module\" src=\"/assets/main-1a2b.js\"></script></head>"
     "<body><div id=\"root\"></div></body></html>",
     ""},
    {"/version.json", "application/json", "{\"version\":\"0.4.9\"}", ""},
}};

// The test thread owns the server and runs its main loop, and a blocking client runs on a second
// thread. Outside with_client nothing drives that loop, so a blocking request made directly from a
// test body would wait for an answer that never comes.
class BridgeServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BridgeServerConfig config;
    config.assets = &table_;
    config.script = "/* the bridge script */";
    config.content_security_policy = "default-src 'self'";
    BridgeServer::Handlers handlers;
    // The handlers just record what reached them, so a test can check afterwards which connections
    // were opened, under which label, and what they said.
    handlers.opened = [this](BridgeServer::ConnectionId id, const std::string& label) {
      opened_labels.push_back(label);
      last_connection = id;
    };
    // A message is recorded with its label in front and answered on the same connection: the text
    // "x" from window "main" is stored as "main x" and comes back as "echo x". The prefix proves
    // that the text went through this handler.
    handlers.message = [this](BridgeServer::ConnectionId id, const std::string& label, std::string text) {
      messages.push_back(label + " " + text);
      server->send(id, "echo " + text);
    };
    // A failed start ends SetUp with a fatal failure, and googletest then skips the test body, so
    // tests may use server without checking it.
    auto started = BridgeServer::start(std::move(config),
                                       BridgeTokens({{"main", main_token}, {"customer-display", display_token}}),
                                       std::move(handlers));
    ASSERT_TRUE(started) << started.error().message();
    server = std::move(started).value();
    // The port is read back from the running server, and requests, Host headers and expected
    // origins are all built from it.
    port = server->port();
  }

  // Runs the client on a thread of its own while this thread runs the
  // server's main loop, until the client is done.
  void with_client(const std::function<void()>& client) {
    // Atomic because the client thread sets it while this thread reads it in the loop condition.
    std::atomic<bool> done{false};
    std::thread thread([&] {
      client();
      done = true;
      // The loop below may be asleep in a blocking iteration, so it has to be woken. The flag is
      // set first: if the wake came first, the loop could see done still false and go back to
      // sleep with nothing left to wake it.
      g_main_context_wakeup(nullptr);
    });
    while (!done) g_main_context_iteration(nullptr, TRUE);
    thread.join();
    // The client's sockets are closed by now if they were local to it. These iterations do not
    // block; they let the server handle what is still pending, such as a closed connection, before
    // the test looks at its state.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }

  // Sends one raw request on a connection of its own and returns the answer. The client thread
  // writes the local variable, which is sound because with_client joins that thread before this
  // method reads it.
  HttpAnswer get(const std::string& request) {
    HttpAnswer answer;
    with_client([&] {
      TestSocket socket(port);
      socket.send_all(request);
      answer = socket.read_answer();
    });
    return answer;
  }

  // A complete header line with its line end, so it can be joined to other headers in either
  // order. It carries the token of window "main".
  std::string cookie() const { return fmt::format("Cookie: tivra_bridge={}\r\n", main_token); }

  // Declared before server because members are destroyed in reverse order: the server holds a
  // pointer to this table, which therefore outlives it.
  AssetTable table_{fixture_entries};
  std::unique_ptr<BridgeServer> server;
  std::uint16_t port = 0;
  std::vector<std::string> opened_labels;
  std::vector<std::string> messages;
  // Kept after the connection closes, so that a test can check that sending to a forgotten id
  // fails.
  BridgeServer::ConnectionId last_connection = 0;
};

TEST_F(BridgeServerTest, ListensOnLoopbackOnly) {
  EXPECT_NE(port, 0);
  EXPECT_EQ(server->origin(), fmt::format("http://127.0.0.1:{}", port));
}

TEST_F(BridgeServerTest, FirstLoadWithTokenServesThePageWithTheBridgeScriptAndSetsTheCookie) {
  // No cookie goes with this request: the token in the address has to be enough for a first load,
  // and the answer hands the same token back as the cookie for later requests.
  const HttpAnswer answer = get(http_request(port, "/?token=" + main_token));
  ASSERT_EQ(answer.status, 200) << answer.head;
  EXPECT_NE(answer.head.find("Set-Cookie: tivra_bridge=" + main_token + "; Path=/; HttpOnly; SameSite=Strict"),
            std::string::npos)
      << answer.head;
  EXPECT_NE(answer.head.find("Content-Security-Policy: default-src 'self'"), std::string::npos);
  // The table's page has no such tag, so finding it shows that the server added it while serving.
  // Its offset must be smaller than that of the page's module script, so that the bridge comes
  // first in the document.
  const auto bridge = answer.body.find(R"(<script src="/__tivra/bridge.js" data-label="main"></script>)");
  const auto module = answer.body.find(R"(<script type="module")");
  ASSERT_NE(bridge, std::string::npos) << answer.body;
  EXPECT_LT(bridge, module);
}

TEST_F(BridgeServerTest, ThePageOfTheCustomerDisplayTokenIsLabelledByThatToken) {
  // The path is not in the table and is answered with the page. The expected label comes from the
  // token's entry, "customer-display", and not from the path "display".
  const HttpAnswer answer = get(http_request(port, "/display?token=" + display_token));
  ASSERT_EQ(answer.status, 200);
  EXPECT_NE(answer.body.find(R"(data-label="customer-display")"), std::string::npos);
}

// The long lifetime, 31536000 seconds or 365 days, is expected for the existing file under
// /assets/. The missing asset must answer no-store, or a browser could keep the 404 for a file
// that appears later.
TEST_F(BridgeServerTest, OnlyTheFilesNamedByTheirHashAreKeptByTheBrowser) {
  const struct {
    std::string target;
    int status;
    const char* cache;
  } cases[] = {
      {"/assets/main-1a2b.js", 200, "Cache-Control: private, max-age=31536000, immutable"},
      {"/", 200, "Cache-Control: no-store"},
      {"/sale", 200, "Cache-Control: no-store"},
      {"/version.json", 200, "Cache-Control: no-store"},
      {"/__tivra/bridge.js", 200, "Cache-Control: no-store"},
      {"/assets/gone-9f9f.js", 404, "Cache-Control: no-store"},
  };
  for (const auto& c : cases) {
    const HttpAnswer answer = get(http_request(port, c.target, cookie()));
    EXPECT_EQ(answer.status, c.status) << c.target;
    EXPECT_NE(answer.head.find(c.cache), std::string::npos) << c.target << "\n" << answer.head;
  }
}

// One row of the request table. An empty body_part means the body is not searched, and a host left
// out becomes the bridge's own address in http_request. The defaults stand last so that most rows
// can stop after body_part.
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
  // The rows separate the kinds of refusal: 401 when no token is given, 403 for an unknown token
  // or a foreign host or origin, 400 for a repeated Host or Origin even if both name the bridge,
  // 404 for a missing file and 405 for a POST. Since http_request writes a Host line itself, a
  // Host among the extra headers is the second one. A whole address as target is judged too,
  // although its Host header is the bridge's own.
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
      // libsoup answers the last of two headers: the first may not hide.
      {"a foreign host before the own", "/version.json", true, "Host: " + own + "\r\n", 400, "", "GET", "evil.example"},
      {"the own host twice", "/version.json", true, "Host: " + own + "\r\n", 400, ""},
      {"a foreign origin before the own", "/version.json", true,
       "Origin: http://evil.example\r\nOrigin: http://" + own + "\r\n", 400, ""},
      {"a whole address naming another host", "http://evil.example/version.json", true, "", 403, ""},
      {"a whole address naming another port", fmt::format("http://127.0.0.1:{}/version.json", port + 1), true, "", 403,
       ""},
      {"a whole address naming the bridge", "http://" + own + "/version.json", true, "", 200, "0.4.9"},
  };
  for (const auto& c : cases) {
    const std::string headers = (c.with_cookie ? cookie() : std::string()) + c.extra_headers;
    const HttpAnswer answer = get(http_request(port, c.target, headers, c.method, c.host));
    EXPECT_EQ(answer.status, c.status) << c.name << "\n" << answer.head;
    if (!c.body_part.empty()) {
      EXPECT_NE(answer.body.find(c.body_part), std::string::npos) << c.name;
    }
    // A refusal must not carry the script's text along with its error status.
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
  // Each row is a full WebSocket handshake, where 101 means the server switched protocols. A valid
  // token does not make up for a foreign origin, and a repeated Origin is refused even though the
  // second one is right.
  const std::vector<Case> cases = {
      {"no token", "/__tivra/ipc", own_origin, 401},
      {"a token of no window", "/__tivra/ipc?token=" + std::string(64, 'c'), own_origin, 403},
      {"a foreign origin", "/__tivra/ipc?token=" + main_token, "Origin: http://evil.example\r\n", 403},
      {"a foreign origin before the own", "/__tivra/ipc?token=" + main_token,
       "Origin: http://evil.example\r\n" + own_origin, 400},
      {"the token in the address", "/__tivra/ipc?token=" + main_token, own_origin, 101},
      {"the token in the cookie", "/__tivra/ipc", own_origin + cookie(), 101},
  };
  for (const auto& c : cases) {
    const HttpAnswer answer = get(websocket_request(port, c.target, c.headers));
    EXPECT_EQ(answer.status, c.status) << c.name << "\n" << answer.head;
  }
  // Two of the six handshakes succeed, both with the token of "main". A longer list would mean
  // that a refused handshake still reached the opened handler.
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
    // This leaves the client function and not the test; the checks below then fail because no
    // message was recorded and nothing was echoed.
    if (socket.read_answer().status != 101) return;
    socket.send_text_frame(R"({"id":1,"cmd":"display_size_get","args":{}})");
    echoed = socket.read_text_frame();
  });
  EXPECT_EQ(opened_labels, (std::vector<std::string>{"customer-display"}));
  EXPECT_EQ(messages, (std::vector<std::string>{R"(customer-display {"id":1,"cmd":"display_size_get","args":{}})"}));
  EXPECT_EQ(echoed, std::optional<std::string>(R"(echo {"id":1,"cmd":"display_size_get","args":{}})"));
  // The client is gone: the server forgot the connection.
  EXPECT_FALSE(server->send(last_connection, "late"));
  EXPECT_TRUE(server->connections_of("customer-display").empty());
}

// A message is capped whole: fragments that add up past the cap close the
// socket with "message too big" and the reason, while a message of a few
// fragments under it arrives as one.
TEST_F(BridgeServerTest, AMessageIsCappedWholeNotOnlyFrameByFrame) {
  std::optional<std::string> echoed;
  std::optional<TestSocket::Frame> closing;
  bool sent = false;
  with_client([&] {
    testing::TestPage page(port, main_token);
    if (!page.is_open()) return;
    TestSocket& socket = page.socket();
    // Opcode 0x1 starts a text message and 0x0 continues it; the flag is true on the last frame.
    // The handler must see the three payloads joined as one text.
    socket.send_frame(0x1, false, R"({"id":1,)");
    socket.send_frame(0x0, false, R"("cmd":"x",)");
    socket.send_frame(0x0, true, R"("args":{}})");
    // The echo is read before the large message starts, so the next frame expected from the server
    // is the close frame.
    echoed = socket.read_text_frame();
    // Fragments of 1 MiB, each far under the cap, the last one sized so that
    // the message's bytes on the wire end one byte past it: the server reads
    // them all before it closes, so the close frame is not lost to a reset.
    const std::size_t cap = bridge_max_message_bytes;
    const std::size_t fragment = 1024 * 1024;
    std::size_t on_wire = 0;
    sent = socket.send_frame(0x1, false, std::string(fragment, 'a'));
    on_wire += testing::frame_size(fragment);
    // With the 16 MiB cap that the close reason names, 16777216 bytes, a fragment takes 1048576 +
    // 14 = 1048590 bytes on the wire. Fifteen of them make 15728850, and a sixteenth would pass
    // the cap, so the loop stops there.
    while (sent && on_wire + testing::frame_size(fragment) <= cap) {
      sent = socket.send_frame(0x0, false, std::string(fragment, 'a'));
      on_wire += testing::frame_size(fragment);
    }
    const std::size_t framing = testing::frame_size(fragment) - fragment;
    // In the same example 16777217 - 15728850 = 1048367 bytes remain, and taking off 14 bytes of
    // framing leaves a payload of 1048353.
    const std::size_t last = cap + 1 - on_wire - framing;
    // The framing was measured on a full fragment. A much smaller last payload would have a
    // shorter length field and miss the target of one byte past the cap, which this catches.
    ASSERT_EQ(testing::frame_size(last), cap + 1 - on_wire);
    if (sent) sent = socket.send_frame(0x0, true, std::string(last, 'a'));
    closing = socket.read_frame();
  });
  EXPECT_EQ(echoed, std::optional<std::string>(R"(echo {"id":1,"cmd":"x","args":{}})"));
  EXPECT_TRUE(sent);
  ASSERT_TRUE(closing);
  EXPECT_EQ(closing->opcode, 0x8);
  const std::string reason = "a message to the till may hold at most 16 MiB";
  // A close payload starts with a two-byte code, high byte first: 0x03 * 256 + 0xf1 = 768 + 241.
  // The reason follows as plain text.
  EXPECT_EQ(closing->payload, std::string("\x03\xf1", 2) + reason);  // 1009
  // Just the small message was delivered; no part of the oversized one may reach the handler.
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_TRUE(server->connections_of("main").empty());
}

// The kernel keeps a burst of connections waiting for the bridge to accept
// them. The server's loop does not run here, so none is accepted meanwhile.
TEST_F(BridgeServerTest, ABurstOfConnectionsWaitsToBeAccepted) {
  // Each connection holds a descriptor until the end of the test, so the process's limit on open
  // files has to leave room for this many.
  constexpr int burst = 2000;
  std::vector<int> sockets;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (int i = 0; i < burst; ++i) {
    // Non-blocking, so that connect returns at once with EINPROGRESS instead of holding up the
    // burst on a connection that has to wait.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    sockets.push_back(fd);
    const int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ASSERT_TRUE(rc == 0 || errno == EINPROGRESS) << std::strerror(errno);
  }
  // A connection the queue has room for is established at once; one it has
  // none for waits for its SYN to be sent again, a second and more later.
  int established = 0;
  // A separate list, because it shrinks as connections settle while sockets keeps every descriptor
  // for closing.
  std::vector<int> waiting = sockets;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!waiting.empty() && std::chrono::steady_clock::now() < deadline) {
    std::vector<pollfd> polled;
    for (int fd : waiting) polled.push_back({fd, POLLOUT, 0});
    ::poll(polled.data(), polled.size(), 100);
    // Rebuilt in each round from the polled entries that are not writable yet, so a settled
    // connection is counted once.
    waiting.clear();
    for (const auto& p : polled) {
      if ((p.revents & POLLOUT) == 0) {
        waiting.push_back(p.fd);
        continue;
      }
      // A non-blocking connect reports writable when it has finished, whether it succeeded or
      // failed; SO_ERROR tells the two apart, with 0 for an established connection.
      int failure = 0;
      socklen_t size = sizeof failure;
      ::getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &failure, &size);
      if (failure == 0) ++established;
    }
  }
  for (int fd : sockets) ::close(fd);
  EXPECT_EQ(established, burst);
}

TEST(BridgeServerStart, AnOccupiedPortIsAnErrorWithThePort) {
  AssetTable table{fixture_entries};
  BridgeServerConfig first;
  first.assets = &table;
  auto one = BridgeServer::start(first, BridgeTokens({{"main", main_token}}), {});
  ASSERT_TRUE(one);
  BridgeServerConfig second;
  second.assets = &table;
  // The first server is still alive in one and holds this port, so the second start has to fail to
  // bind it.
  second.port = (*one)->port();
  auto two = BridgeServer::start(second, BridgeTokens({{"main", main_token}}), {});
  ASSERT_FALSE(two);
  EXPECT_NE(two.error().message().find(fmt::format("127.0.0.1:{}", second.port)), std::string::npos)
      << two.error().message();
}

}  // namespace
}  // namespace tivra::till::shell
