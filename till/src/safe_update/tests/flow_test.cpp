// The update flow against a loopback update server of the test's own, with a
// key pair the test made (Debian's minisign signs, libsodium verifies): the
// phases of a successful check, every failure in its phase with its reason,
// the skipped version, and the address rules of the download.
#include "safe_update/flow.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/json_read.h"
#include "kernel/tests/fake_shell.h"
#include "net/http_get.h"
#include "net/minisign.h"
#include "net/tests/update_server.h"
#include "safe_update/commands.h"
#include "safe_update/db.h"
#include "safe_update/guard.h"
#include "safe_update/tests/signing.h"
#include "safe_update/tests/support.h"

namespace tivra::safe_update {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// The test server serves both paths. The package path keeps its 0.4.10 even when a test offers
// another version, because the offered version comes from the document alone.
constexpr const char* document_path = "/pos/latest/update.json";
constexpr const char* package_path = "/pos/0.4.10/tivra-setup.sh";

// Builds the document by pasting text, with nothing escaped. `notes` is raw JSON, so a caller
// passes the quotes too; the url and signature must not contain a quote. The Windows entry holds
// values that could neither download nor verify, so a check only succeeds when it picks the Linux
// entry.
std::string update_document(const std::string& version, const std::string& url, const std::string& signature,
                            const char* notes = "\"Faster receipts\"") {
  return R"({"version":")" + version + R"(","notes":)" + notes + R"(,"pub_date":"2026-01-01T00:00:00Z",)" +
         R"("platforms":{"windows-x86_64":{"url":"x","signature":"y"},"linux-x86_64":{"url":")" + url +
         R"(","signature":")" + signature + R"("}}})";
}

struct FlowTest : ::testing::Test {
  // The script line is 10 bytes and the filler 990, so the package is exactly 1,000 bytes and one
  // percent is 10 bytes. The expected progress in the tests rests on that size: 300 bytes read as
  // 30 percent.
  FlowTest() : key(make_signing_key(home.root() / "keys", "maker")) {
    package = "#!/bin/sh\n" + std::string(990, '#');
    // Signing reads the package from disk, so the file has to be written first.
    write_file(home.root() / "package", package);
    signature = key.sign(home.root() / "package");
    home.install_recovery_stand_in();
    // Gives the check a real database to probe in its backing_up phase; the test without a
    // database removes it again.
    EXPECT_TRUE(migrate_till_database(till_database(home.data()), 1000ms).ok());
  }

  // Serves the document and the package together. The document takes `signature` as it is at this
  // moment, so a test that signs differently must do so before it calls this.
  void publish(UpdateServer::Route package_route, const std::string& version = "0.4.10") {
    server.route(document_path, {.body = update_document(version, server.url(package_path), signature)});
    // An empty body stands for the whole signed package, so a route that only sets a pace or a
    // stopping point still serves the right bytes. An empty package therefore cannot be published
    // this way.
    if (package_route.body.empty()) package_route.body = package;
    server.route(package_path, std::move(package_route));
  }
  // Replaces `s` with a manager that runs as 0.4.9, one step below the 0.4.10 that publish()
  // offers by default. `adjust` sees the services after the address and key are filled in and
  // before the manager is made, so it can tighten single limits. It must be called before run(),
  // which uses `s`.
  std::shared_ptr<SafeUpdate> manage(const std::function<void(SafeUpdateServices&)>& adjust = {}) {
    SafeUpdateServices services;
    services.updater = updater_settings(server.url(document_path), key.public_b64);
    if (adjust) adjust(services);
    s = new_safe_update(home.data(), "0.4.9", std::nullopt, std::nullopt, false, services);
    return s;
  }
  // Starts a check and waits for the flow's own end phase.
  std::string run() {
    start_update_check(t.app, s);
    // Idle and Failed can also be the phase a check starts from, so this wait relies on
    // start_update_check having left that phase by the time it returns.
    EXPECT_TRUE(eventually([&] {
      const auto& p = s->lock()->phase;
      return std::holds_alternative<phase::Idle>(p) || std::holds_alternative<phase::Ready>(p) ||
             std::holds_alternative<phase::Failed>(p);
    }));
    // The phase can be set before its event reaches the shell. Waiting until the newest event
    // equals the current status keeps phases() from missing the last entry when a test reads it
    // right after run().
    EXPECT_TRUE(eventually([&] {
      return !t.shell->events().empty() &&
             t.shell->events().back().payload == update_status_json(take_status_snapshot(*s));
    }));
    return update_phase_json(s->lock()->phase);
  }
  // Each event as "kind", "kind pct" or "kind pct bytes".
  std::vector<std::string> phases() const {
    // Works from the payloads the shell received, not from the manager's state, so it shows what a
    // window would have been told, in order. A number is added only where the phase has that
    // field: "checking", "backing_up 0", "downloading 30 300".
    std::vector<std::string> out;
    for (const auto& e : t.shell->events()) {
      const auto state = json::parse(e.payload).value()["state"];
      std::string text = state["kind"].get<std::string>();
      if (state.contains("pct")) text += " " + std::to_string(state["pct"].get<int>());
      if (state.contains("bytes")) text += " " + std::to_string(state["bytes"].get<std::uint64_t>());
      out.push_back(text);
    }
    return out;
  }
  // Lets the next piece go only once the till reported the one before.
  std::function<void(std::size_t)> gate() {
    // The server calls this with the bytes sent so far. Without the wait, several pieces could
    // arrive as one chunk and the percentages would differ from run to run.
    return [this](std::size_t sent) {
      EXPECT_TRUE(eventually([&] {
        // The space before the number keeps a count from matching the tail of a longer one: " 300"
        // is not found at the end of "downloading 100 1300".
        for (const auto& p : phases())
          if (p.starts_with("downloading") && p.ends_with(" " + std::to_string(sent))) return true;
        return false;
      }));
    };
  }

  // Members are built in this order, and the key is made in a folder under `home`, so `home` has
  // to stay above `key`.
  TillHome home;
  till::testing::TestApp t;
  UpdateServer server;
  SigningKey key;
  std::string package;
  std::string signature;
  std::shared_ptr<SafeUpdate> s;
};

TEST_F(FlowTest, ACheckDownloadsVerifiesProbesAndIsReady) {
  // Pieces of 300 out of 1,000 bytes give 30, 60 and 90 percent, then a last piece of 100 bytes
  // that completes it.
  publish({.piece = 300, .gate = gate()});
  manage();
  EXPECT_EQ(run(),
            R"({"kind":"ready","version":"0.4.10","notes":"Faster receipts","needsConfirm":true,"blocked":null})");
  EXPECT_EQ(phases(),
            (std::vector<std::string>{"checking", "downloading 30 300", "downloading 60 600", "downloading 90 900",
                                      "downloading 100 1000", "backing_up 0", "backing_up 100", "ready"}));
  ASSERT_TRUE(s->lock()->downloaded.has_value());
  // The verified bytes stay in memory with the manager, so they are compared with the whole
  // package and not just by length.
  EXPECT_EQ(s->lock()->downloaded->package, std::vector<std::uint8_t>(package.begin(), package.end()));
  // The backing_up phase may leave no probe file behind in the recovery folder once the check is
  // ready.
  EXPECT_FALSE(fs::exists(home.recovery() / "vacuum-probe.db"));
  EXPECT_EQ(server.requests(), (std::vector<std::string>{"GET /pos/latest/update.json HTTP/1.1",
                                                         "GET /pos/0.4.10/tivra-setup.sh HTTP/1.1"}));
}

TEST_F(FlowTest, TheLegacySignatureFormIsAcceptedToo) {
  // Signs the same file again in the older form and comes before publish(), which copies the
  // signature into the document.
  signature = key.sign(home.root() / "package", true);
  publish({});
  manage();
  EXPECT_NE(run().find(R"("kind":"ready")"), std::string::npos) << phases().back();
}

TEST_F(FlowTest, EveryFailureEndsInItsPhaseWithItsReason) {
  const auto other = make_signing_key(home.root() / "keys", "stranger");
  struct Case {
    const char* what;
    // Runs after the loop has restored the tool and the good signature, so a case only has to
    // break the one thing it is about.
    std::function<void()> arrange;
    const char* reason;
    // May be empty where the wording is not fixed here; searching for an empty text succeeds, so
    // such a case checks the reason alone.
    std::string detail_part;
    const char* phase_before;  // the last phase before failed
  };
  // The phase before the failure shows how far each case got. The truncated file ends at "100 700"
  // because the server announces the 700 bytes it has, so only the signature can tell. A stop
  // after 500 of 1,000 bytes ends at 50 percent, and 1,000 bytes against an announced 900 are
  // capped at 100.
  const Case cases[] = {
      {"a package signed with another key",
       [&] {
         // The stranger's signature is well formed and covers the right bytes; only the key
         // differs from the one the manager was given.
         signature = other.sign(home.root() / "package");
         publish({});
       },
       "signature_invalid", "another key", "downloading 100 1000"},
      {"a truncated file", [&] { publish({.body = package.substr(0, 700)}); }, "signature_invalid", "does not match",
       "downloading 100 700"},
      {"a server that stops mid-download", [&] { publish({.stop_after = 500}); }, "download_failed", "",
       "downloading 50 500"},
      {"more bytes than announced", [&] { publish({.announced = 900, .chunked = true}); }, "download_failed",
       "the server announced 900 bytes but sent 1000", "downloading 100 1000"},
      {"a package that is not there", [&] { publish({.status = 404, .reason = "Not Found", .body = "gone"}); },
       "download_failed", "Download request failed with status: 404 Not Found", "checking"},
      {"a package over the size cap", [&] { publish({}); }, "download_failed", "larger than the 999 bytes", "checking"},
      {"an endpoint that fails", [&] { server.route(document_path, {.status = 503, .reason = "Service Unavailable"}); },
       "check_failed", "the update endpoint answered 503 Service Unavailable", "checking"},
      {"a document that is not JSON", [&] { server.route(document_path, {.body = "<html>"}); }, "check_failed",
       "the update document is not JSON", "checking"},
      {"a package address that is not https",
       [&] {
         server.route(document_path, {.body = update_document("0.4.10", "http://updates.example.com/p", signature)});
       },
       "download_failed", "is not an https address", "checking"},
      {"a redirect to an address that is not https",
       [&] {
         // The first address passes because it is on this machine. The refusal therefore has to
         // come from checking the address the redirect leads to.
         server.route(document_path, {.body = update_document("0.4.10", server.url("/moved"), signature)});
         server.route(
             "/moved",
             {.status = 302, .reason = "Found", .extra_headers = "Location: http://updates.example.com/p\r\n"});
       },
       "download_failed", "http://updates.example.com/p is not an https address", "checking"},
      {"no recovery tool",
       [&] {
         // Download and signature still succeed here, so the failure appears only at "backing_up
         // 0". The next pass would put the tool back.
         fs::remove(recovery_program(home.data()));
         publish({});
       },
       "backup_failed", "Tivra Recovery is missing (" + recovery_program(home.data()).string() + ")", "backing_up 0"},
  };
  for (const auto& c : cases) {
    // A fresh shell starts with no events, so phases() sees this case alone. The app is rebuilt
    // because it has to report to the new shell.
    t.shell = std::make_shared<till::testing::FakeShell>();
    t.app = till::App(t.shell, t.runtime);
    home.install_recovery_stand_in();
    signature = key.sign(home.root() / "package");
    c.arrange();
    // The cap is a client setting and cannot be arranged on the server. At 999 it is one byte
    // under the package, and the expected phase before the failure is "checking", so no download
    // progress is reported.
    manage([&](SafeUpdateServices& services) {
      if (std::string(c.what) == "a package over the size cap") services.updater.download_limits.max_bytes = 999;
    });
    // The old failure carries its own detail, so a leftover phase would not pass for the new
    // result in a case that looks for other wording.
    s->lock()->phase = phase::Failed{UpdateFailure::check_failed, "the last check", false};  // starts from failed too
    const std::string final_phase = run();
    EXPECT_NE(final_phase.find(std::string(R"("kind":"failed","reason":")") + c.reason + "\""), std::string::npos)
        << c.what << ": " << final_phase;
    EXPECT_NE(final_phase.find(c.detail_part), std::string::npos) << c.what << ": " << final_phase;
    // A failed check has installed nothing, so it must not claim that an earlier version was
    // brought back.
    EXPECT_NE(final_phase.find(R"("restored":false)"), std::string::npos) << c.what;
    const auto seen = phases();
    // Guards the index below, which would wrap around with fewer than two events.
    ASSERT_GE(seen.size(), 2u) << c.what;
    EXPECT_EQ(seen[seen.size() - 2], c.phase_before) << c.what;
    EXPECT_FALSE(s->lock()->downloaded.has_value()) << c.what;
  }
}

// The stall limit runs on the client's own clock, which curl looks at about
// once a second while nothing arrives: a short limit, a real wait.
TEST_F(FlowTest, ADownloadThatFallsSilentFailsAtItsStallLimit) {
  // After 400 bytes the server sends nothing more but does not end the transfer, unlike the case
  // that stops mid-download, so only the client's limit can finish it.
  publish({.stop_after = 400, .fall_silent = true});
  manage([](SafeUpdateServices& services) { services.updater.download_limits.stall = 200ms; });
  const std::string final_phase = run();
  EXPECT_NE(final_phase.find(R"("reason":"download_failed","detail":"no data arrived for 200 ms")"), std::string::npos)
      << final_phase;
}

// A byte every 10 ms would take the whole package 10 s: far below the floor
// of 1,024 bytes a second, it fails at the stall limit as silence does.
TEST_F(FlowTest, ADownloadThatTricklesBelowTheFloorFailsAtItsStallLimit) {
  // In the 300 ms window about 30 bytes arrive, while the floor asks for about 307. Data keeps
  // coming, so a test for silence alone would never end this download.
  publish({.piece = 1, .gate = [](std::size_t) { std::this_thread::sleep_for(10ms); }});
  manage([](SafeUpdateServices& services) { services.updater.download_limits.stall = 300ms; });
  const std::string final_phase = run();
  EXPECT_NE(
      final_phase.find(R"("reason":"download_failed","detail":"less than 1024 bytes a second arrived for 300 ms")"),
      std::string::npos)
      << final_phase;
}

TEST_F(FlowTest, NothingOfferedGoesBackToIdle) {
  // The second document repeats the running version with an address and signature that could not
  // be used. Ending in idle and not in failed shows that the version decides before either is
  // looked at.
  for (const auto& [route, what] :
       {std::pair{UpdateServer::Route{.status = 204, .reason = "No Content"}, "204"},
        std::pair{UpdateServer::Route{.body = update_document("0.4.9", "x", "y")}, "the running version"}}) {
    t.shell = std::make_shared<till::testing::FakeShell>();
    t.app = till::App(t.shell, t.runtime);
    server.route(document_path, route);
    manage();
    EXPECT_EQ(run(), R"({"kind":"idle"})") << what;
    EXPECT_EQ(phases(), (std::vector<std::string>{"checking", "idle"})) << what;
  }
}

TEST_F(FlowTest, AVersionThatFailedHereIsPassedOverUntilANewerOne) {
  const auto skip = backup::skip_version_path(home.data());
  // Written before manage(), so the skipped version is already there when the manager is created.
  write_file(skip, R"({"version":"0.4.10"})");
  publish({});
  manage();
  EXPECT_EQ(run(), R"({"kind":"idle"})");
  EXPECT_TRUE(fs::exists(skip));
  EXPECT_TRUE(s->lock()->skipped.has_value());

  // The same package and signature serve for 0.4.11, since the signature covers the bytes and its
  // comment, not the version in the document.
  server.route(document_path, {.body = update_document("0.4.11", server.url(package_path), signature)});
  EXPECT_NE(run().find(R"("kind":"ready","version":"0.4.11")"), std::string::npos);
  EXPECT_FALSE(fs::exists(skip));
  // Cleared after the second check began: the next event carries it.
  const auto events = t.shell->events();
  // Events 0 and 1 are the first check's "checking" and "idle". Event 2 opens the second check
  // with the skip still shown, and event 3 is the first one without it.
  EXPECT_NE(events[2].payload.find(R"("skipped":{"version":"0.4.10")"), std::string::npos) << events[2].payload;
  EXPECT_NE(events[3].payload.find(R"("skipped":null)"), std::string::npos) << events[3].payload;
}

TEST_F(FlowTest, BlankNotesAreNoneAndNoDatabaseMeansNoSnapshot) {
  fs::remove(till_database(home.data()));
  // Set directly because publish() cannot pass notes. The blanks include a no-break space and an
  // ideographic space, so trimming only ASCII blanks would leave notes behind.
  server.route(document_path,
               {.body = update_document("0.4.10", server.url(package_path), signature, "\" \\n\\t\\u00a0\\u3000 \"")});
  server.route(package_path, {.body = package});
  manage();
  EXPECT_EQ(run(), R"({"kind":"ready","version":"0.4.10","notes":null,"needsConfirm":true,"blocked":null})");
  // The check must not create a database while it looks for one to probe.
  EXPECT_FALSE(fs::exists(till_database(home.data())));
  EXPECT_FALSE(fs::exists(home.recovery() / "vacuum-probe.db"));
}

TEST(DownloadProgress, APhaseOnlyWhenTheWholePercentChanges) {
  struct Case {
    const char* what;
    std::vector<std::size_t> chunks;
    // No value means the server gave no length, which is a different case from an announced length
    // of 0.
    std::optional<std::uint64_t> total;
    std::vector<std::string> phases;  // "pct bytes total"
  };
  // With pieces of 3, 3, 4 and 990 bytes the first reports 0 percent, the second stays at 0 and is
  // silent, the third reaches 10 bytes and reports 1. Without a usable length the percent stays 0,
  // so only the first chunk reports. 1,200 of 1,000 bytes is held at 100.
  const Case cases[] = {
      {"1,000 bytes in 300s",
       {300, 300, 300, 100},
       1000,
       {"30 300 1000", "60 600 1000", "90 900 1000", "100 1000 1000"}},
      {"small pieces within a percent", {3, 3, 4, 990}, 1000, {"0 3 1000", "1 10 1000", "100 1000 1000"}},
      {"no length", {300, 300}, std::nullopt, {"0 300 -"}},
      {"a length of 0", {10, 10}, 0, {"0 10 0"}},
      {"more than announced", {600, 600}, 1000, {"60 600 1000", "100 1200 1000"}},
  };
  for (const auto& c : cases) {
    // The object adds up the bytes it is given, so each case needs its own.
    DownloadProgress progress("0.4.10");
    std::vector<std::string> seen;
    for (auto n : c.chunks)
      if (auto p = progress.on_chunk(n, c.total))
        seen.push_back(std::to_string(p->pct) + " " + std::to_string(p->bytes) + " " +
                       (p->total_bytes ? std::to_string(*p->total_bytes) : "-"));
    EXPECT_EQ(seen, c.phases) << c.what;
  }
}

TEST(UpdateAddresses, HttpsOnlyAndPlainHttpOnlyToThisMachine) {
  const std::pair<const char*, bool> cases[] = {
      {"https://releases.example.com/pos/latest/update.json", true},
      {"http://127.0.0.1:8080/pos", true},
      {"http://127.9.9.9/pos", true},
      {"http://localhost:1420/x", true},
      {"http://[::1]:1420/x", true},
      {"http://releases.example.com/pos", false},
      {"http://127.0.0.1.example.com/pos", false},
      {"http://10.0.0.1/pos", false},
      {"ftp://127.0.0.1/pos", false},
      {"file:///etc/passwd", false},
      {"not an address", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(check_update_address(url).ok(), allowed) << url;
}

TEST(Minisign, AChangedTrustedCommentIsRefused) {
  TillHome home;
  const auto key = make_signing_key(home.root(), "maker");
  write_file(home.root() / "f", "the package");
  // The signature arrives as base64 of the whole signature text; it is decoded so the comment
  // inside can be edited.
  auto sig = decode_base64_text(key.sign(home.root() / "f")).value();
  auto public_key = read_minisign_key(decode_base64_text(key.public_b64).value()).value();
  const std::string bytes = "the package";
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  EXPECT_TRUE(verify_minisign(public_key, sig, data).ok());
  // The searched text, line break included, is 18 characters long, so the insertion lands at the
  // first character of the comment itself.
  const auto at = sig.find("\ntrusted comment: ") + 18;
  sig.insert(at, "changed ");
  // The package and its own signature are untouched. Only the global signature, which also covers
  // the trusted comment, can reveal the change.
  const auto changed = verify_minisign(public_key, sig, data);
  ASSERT_FALSE(changed.ok());
  EXPECT_EQ(changed.error().message(), "the signature's trusted comment does not match its global signature");
  EXPECT_FALSE(verify_minisign(public_key, "not a signature", data).ok());
}

}  // namespace
}  // namespace tivra::safe_update
