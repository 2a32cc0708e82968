// The server check: the answer header read into a minimum version and its
// time, and the request itself against a loopback server.
#include <cstdlib>

#include <gtest/gtest.h>

#include "net/tests/update_server.h"
#include "recovery/src/server_health.h"

namespace tivra::recovery {
namespace {

using safe_update::testing::UpdateServer;

// Checks how a server's answer becomes a ServerCheck, first by parsing header texts against a
// fixed noon, then by sending real requests to a loopback UpdateServer. The parsing cases need no
// network, and a fixed present keeps them independent of the day they run. The request tests
// choose the server through TIVRA_API_URL, which must be set before check_server is called and
// which the fixture clears afterwards.
const backup::UtcTime noon = *backup::parse_rfc3339("2026-12-15T12:00:00Z");

// A minimum counts only when a readable time comes with it; otherwise the answer is NoMinimum, not
// an error. Keys may come in either order with blanks around them, but their case matters. When a
// key is repeated the last one wins, so 0.5.0 followed by 0.7.0 gives 0.7.0. A part is split at
// its first equals sign, which is why "a=b" survives as a value.
TEST(TillUpdateHeader, ReadsTheMinimumAndTheTimeItAppliesFrom) {
  struct Case {
    std::optional<std::string> header;
    ServerCheck expected;
  };
  const Case cases[] = {
      {std::nullopt, NoMinimum{}},
      {"minimum=0.5.0;from=2026-12-15T11:00:00Z", MinimumNow{"0.5.0"}},
      {"minimum=0.5.0;from=2026-12-15T12:00:00Z", MinimumNow{"0.5.0"}},  // from now on
      {"from=2026-12-15T13:00:00Z;minimum=0.5.0",
       MinimumLater{"0.5.0", *backup::parse_rfc3339("2026-12-15T13:00:00Z")}},
      // +02:00 is two hours earlier in UTC: 13:30+02:00 has passed at noon.
      {"minimum=0.5.0;from=2026-12-15T13:30:00+02:00", MinimumNow{"0.5.0"}},
      {" minimum = 0.6.0 ; from = 2026-12-15 11:00:00.5z ; ", MinimumNow{"0.6.0"}},
      {"minimum=0.5.0;from=2026-12-15t11:00:00Z", MinimumNow{"0.5.0"}},
      {"minimum=0.5.0", NoMinimum{}},
      {"minimum=0.5.0;from=2026-12-15", NoMinimum{}},
      {"Minimum=0.5.0;From=2026-12-15T11:00:00Z", NoMinimum{}},
      {"minimum=0.5.0;minimum=0.7.0;from=2026-12-15T11:00:00Z", MinimumNow{"0.7.0"}},
      {"minimum=0.5.0;from=2026-12-15T11:00:00Z;from=soon", NoMinimum{}},  // a bad later from unsets it
      {"minimum=;from=2026-12-15T11:00:00Z", MinimumNow{""}},
      {"minimum0.5.0;from=2026-12-15T11:00:00Z", NoMinimum{}},
      {"minimum=a=b;from=2026-12-15T11:00:00Z", MinimumNow{"a=b"}},
  };
  for (const auto& c : cases) {
    std::optional<std::string_view> header;
    // The view points into the case's own string, which lives until the loop ends.
    if (c.header) header = *c.header;
    EXPECT_EQ(read_till_update_header(header, noon), c.expected) << c.header.value_or("(none)");
  }
}

class ServerCheckRun : public ::testing::Test {
 protected:
  // The variable belongs to the whole process, so it is removed to keep a stopped server's address
  // out of later tests.
  ~ServerCheckRun() override { ::unsetenv("TIVRA_API_URL"); }
  UpdateServer server;
};

// A 503 still carries the header, and the minimum is taken from it whatever the status says.
TEST_F(ServerCheckRun, AsksHealthWithTheVersionAndReadsTheHeaderOfAnyStatus) {
  server.route("/health", {.status = 503,
                           .reason = "Service Unavailable",
                           .body = "down for upkeep",
                           .extra_headers = "X-Tivra-Till-Update: minimum=0.5.0; from=2020-01-01T00:00:00Z\r\n"});
  ::setenv("TIVRA_API_URL", server.base().c_str(), 1);
  EXPECT_EQ(check_server("0.4.9"), ServerCheck(MinimumNow{"0.5.0"}));
  const auto heads = server.request_heads();
  // One check sends exactly one request.
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_TRUE(heads[0].starts_with("GET /health HTTP/1.1\r\n")) << heads[0];
  EXPECT_NE(heads[0].find("\r\nx-tivra-app-version: 0.4.9"), std::string::npos) << heads[0];
  EXPECT_NE(heads[0].find("\r\nx-tivra-app-kind: desktop"), std::string::npos) << heads[0];

  ::setenv("TIVRA_API_URL", (server.base() + "/").c_str(), 1);
  // A trailing slash in the base is kept, so the path becomes //health, for which no answer was
  // set up. The server did reply, hence NoMinimum and not Unreachable.
  EXPECT_EQ(check_server("0.4.9"), ServerCheck(NoMinimum{})) << "the double slash is a path of its own";
  EXPECT_EQ(server.requests().back(), "GET //health HTTP/1.1");
}

TEST_F(ServerCheckRun, FollowsRedirectsOnlyToAddressesItMayAsk) {
  server.route("/health",
               {.status = 302, .reason = "Found", .extra_headers = "Location: " + server.url("/ready") + "\r\n"});
  server.route("/ready", {.extra_headers = "x-tivra-till-update: minimum=0.5.0;from=2099-01-01T00:00:00Z\r\n"});
  ::setenv("TIVRA_API_URL", server.base().c_str(), 1);
  // The header is read from the page the redirect leads to. Its time lies in 2099, so the minimum
  // is reported as still to come.
  EXPECT_EQ(check_server("0.4.9"), ServerCheck(MinimumLater{"0.5.0", *backup::parse_rfc3339("2099-01-01T00:00:00Z")}));

  server.route("/health",
               {.status = 302, .reason = "Found", .extra_headers = "Location: http://example.com/health\r\n"});
  // A refused redirect gives the same result as a server that does not answer, so the caller has
  // one case to handle.
  EXPECT_EQ(check_server("0.4.9"), ServerCheck(Unreachable{})) << "plain http away from loopback is never asked";
}

TEST_F(ServerCheckRun, NoAnswerIsUnreachable) {
  ::setenv("TIVRA_API_URL", "http://127.0.0.1:9", 1);
  // Nothing is expected to listen on this loopback port, so the connection itself fails.
  EXPECT_EQ(check_server("0.4.9"), ServerCheck(Unreachable{}));
  ::setenv("TIVRA_API_URL", "http://example.com", 1);
  // Here the base address itself is plain http away from loopback, and the rule for redirects
  // holds for it too.
  EXPECT_EQ(check_server("0.4.9"), ServerCheck(Unreachable{}));
}

}  // namespace
}  // namespace tivra::recovery
