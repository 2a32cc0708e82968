/*
 * Checks the status decoder on fixed bytes, and the query over a real loopback connection. For the
 * query, a peer thread plays the printer: it reads three-byte requests, answers from a script and
 * records what was asked, while the test runs the coroutine and then compares both the result and
 * the recorded requests. The connection has to be closed before the peer is waited for, since that
 * is what ends its reading early.
 */
#include "printing/status/status_query.h"

#include <arpa/inet.h>
#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "tests/support/loopback_listener.h"
#include "tests/support/task_runner.h"

namespace tivra::printing {
namespace {

// A fixed instant, so that lastUpdated can be compared as exact text; in UTC it is 08:00.
const auto noon = std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));

TEST(DecodePrinterStatus, FlagsSeverityAndSummary) {
  struct Case {
    std::uint8_t b1, b2, b3, b4;
    const char* key;
    StatusSeverity severity;
  };
  // Some rows set two conditions to pin which key wins: 0x1A with 0x72 is offline and out of
  // paper, 0x16 with 0x1E is an open cover with low paper, and 0x3A sets both 0x08 and 0x20 of the
  // error byte. The last row opens the drawer, which leaves the status ready.
  const Case cases[] = {
      {0x12, 0x12, 0x12, 0x12, "ready", StatusSeverity::ok},
      {0x1A, 0x12, 0x12, 0x72, "offline", StatusSeverity::error},
      {0x12, 0x32, 0x12, 0x12, "paperOut", StatusSeverity::error},
      {0x12, 0x16, 0x12, 0x1E, "coverOpen", StatusSeverity::error},
      {0x12, 0x12, 0x3A, 0x12, "cutterError", StatusSeverity::error},
      {0x12, 0x12, 0x32, 0x12, "error", StatusSeverity::error},
      {0x12, 0x12, 0x12, 0x1E, "paperLow", StatusSeverity::warning},
      {0x12, 0x52, 0x12, 0x12, "warning", StatusSeverity::warning},
      {0x16, 0x12, 0x12, 0x12, "ready", StatusSeverity::ok},
  };
  for (const auto& c : cases) {
    const auto s = decode_printer_status(c.b1, c.b2, c.b3, c.b4, noon);
    EXPECT_EQ(s.summaryKey, c.key) << int(c.b1) << " " << int(c.b2) << " " << int(c.b3) << " " << int(c.b4);
    EXPECT_EQ(s.severity, c.severity) << c.key;
    EXPECT_TRUE(s.reachable);
  }
  const auto ready = decode_printer_status(0x12, 0x12, 0x12, 0x12, noon);
  EXPECT_TRUE(ready.online && ready.paperPresent);
  EXPECT_FALSE(ready.coverOpen || ready.paperNearEnd || ready.drawerOpen || ready.cutterError ||
               ready.recoverableError || ready.unrecoverableError);
  EXPECT_EQ(ready.lastUpdated, "2027-01-15T08:00:00+00:00");
  // Flags hold even when the key names something else: paper is out behind "offline" here, and low
  // behind "coverOpen" next.
  EXPECT_FALSE(decode_printer_status(0x1A, 0x12, 0x12, 0x72, noon).paperPresent);
  EXPECT_TRUE(decode_printer_status(0x12, 0x16, 0x12, 0x1E, noon).paperNearEnd);
  EXPECT_TRUE(decode_printer_status(0x16, 0x12, 0x12, 0x12, noon).drawerOpen);
}

TEST(UnreachableStatus, EveryFlagOffPaperAssumedPresent) {
  const auto s = unreachable_status(noon);
  EXPECT_FALSE(s.reachable || s.online || s.coverOpen || s.drawerOpen);
  EXPECT_TRUE(s.paperPresent);
  EXPECT_EQ(s.severity, StatusSeverity::error);
  EXPECT_EQ(s.summaryKey, "unreachable");
}

// A printer on loopback that answers each DLE EOT with the next scripted
// byte; a negative entry leaves that request unanswered.
class ScriptedPeer {
 public:
  explicit ScriptedPeer(std::vector<int> replies) : replies_(std::move(replies)) {
    auto listener = tivra::testing::listen_on_loopback(1);
    listener_ = std::move(listener.fd);
    port_ = listener.port;
    // Started last, because serve() uses the listener and the replies at once.
    thread_ = std::thread([this] { serve(); });
  }
  // Destroying a std::thread that is still joinable ends the program, so the join must happen even
  // if the test never called finish().
  ~ScriptedPeer() { finish(); }
  // Waits for the peer to end (the connection closed) and answers the n of
  // every request it read.
  std::vector<int> finish() {
    // The thread fills requests without a lock, so they may be read only after this join. A second
    // call finds nothing to join and returns the same list.
    if (thread_.joinable()) thread_.join();
    listener_.reset();
    return requests;
  }
  std::uint16_t port() const { return port_; }
  std::vector<int> requests;  // the n of each request, read after the peer ends

 private:
  void serve() {
    pollfd p{listener_.get(), POLLIN, 0};
    // With no client within five seconds the thread ends, so finish() does not hang.
    if (::poll(&p, 1, 5000) <= 0) return;
    int fd = ::accept(listener_.get(), nullptr, nullptr);
    for (std::size_t i = 0;; ++i) {
      std::uint8_t req[3];
      std::size_t got = 0;
      // TCP may deliver a request in pieces, so reading goes on until three bytes are in. Two
      // silent seconds, a closed connection or an error leaves got below 3 and ends the peer.
      while (got < 3) {
        pollfd q{fd, POLLIN, 0};
        if (::poll(&q, 1, 2000) <= 0) break;
        ssize_t n = ::read(fd, req + got, 3 - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
      if (got < 3) break;
      // Recorded before the script is consulted, so requests left unanswered or past its end count
      // too. A query that carried on after a failure would show up here.
      requests.push_back(req[2]);
      if (i < replies_.size() && replies_[i] >= 0) {
        const auto b = static_cast<std::uint8_t>(replies_[i]);
        (void)::write(fd, &b, 1);
      }
    }
    ::close(fd);
  }
  std::vector<int> replies_;
  platform::UniqueFd listener_;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

using Runner = tivra::testing::TaskRunner;

std::string error_of(const Outcome<PrinterStatus>& r) { return r ? "no error" : r.error().message(); }

asio::awaitable<Outcome<PrinterStatus>> query_network(asio::thread_pool& pool, std::uint16_t port) {
  Transport transport = NetworkTransport{"127.0.0.1:" + std::to_string(port), nullptr};
  auto result = co_await query_printer_status(pool, transport, noon);
  // Closing here lets the peer's read end at once instead of waiting out its two-second poll.
  transport_close(transport);
  co_return result;
}

TEST(QueryPrinterStatus, AsksOneToFourAndDecodes) {
  Runner r;
  // 0x32 sets bit 0x20, which means no paper in answer 2 but would read as "error" in answer 3, so
  // the key also checks the byte's place.
  ScriptedPeer peer({0x12, 0x32, 0x12, 0x12});
  auto result = r.run(query_network(r.blocking, peer.port()));
  EXPECT_EQ(peer.finish(), (std::vector<int>{1, 2, 3, 4}));
  ASSERT_TRUE(result.ok()) << error_of(result);
  EXPECT_EQ(result->summaryKey, "paperOut");
}

TEST(QueryPrinterStatus, RefusesABadByteAndStopsAtTheFirstFailure) {
  struct Case {
    std::vector<int> replies;
    std::string error;
    std::vector<int> asked;
  };
  // In the last case n=3 gets no answer; the query gives up after its default 500 ms, well within
  // the peer's 2000 ms wait.
  const Case cases[] = {
      {{0x12, 0x12, 0x12, 0x00}, "Connection failed: Invalid DLE EOT response: 0x00 for request n=4", {1, 2, 3, 4}},
      {{0xFF}, "Connection failed: Invalid DLE EOT response: 0xFF for request n=1", {1}},
      {{0x12, 0x12, -1}, "Timeout waiting for printer response", {1, 2, 3}},
  };
  for (const auto& c : cases) {
    Runner r;
    ScriptedPeer peer(c.replies);
    auto result = r.run(query_network(r.blocking, peer.port()));
    EXPECT_EQ(peer.finish(), c.asked) << c.error;
    EXPECT_EQ(error_of(result), c.error);
  }
}

TEST(QueryRealtimeStatus, SpoolerPrinterIsNeverAskedAndCannotAnswer) {
  Runner r;
  // A queue that does not exist: any attempt to send would fail differently.
  Transport transport = SystemTransport{"tivra-no-such-queue"};
  auto reply = r.run(query_realtime_status(r.blocking, transport, 1));
  // ASSERT ends the test on a success, so error() below is read only from a failed reply.
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().kind(), PrinterErrorKind::Timeout);
}

}  // namespace
}  // namespace tivra::printing
