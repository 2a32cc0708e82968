// The eight update commands through the dispatcher, on a fixture data folder:
// marking the version up, the ready phase put aside, the revert report, the
// recovery tool opened by hand, and the checks that refuse an install or a
// revert, in their order; an install that starts the stand-in installer and
// a revert that starts the stand-in recovery tool both end the till with 0.
#include "safe_update/commands.h"

#include <asio/post.hpp>
#include <future>

#include <gtest/gtest.h>

#include "backup/src/layout.h"
#include "kernel/app_exit.h"
#include "kernel/tests/fake_shell.h"
#include "offline_db/database.h"
#include "platform/process.h"
#include "printing/jobs/job_manager.h"
#include "safe_update/db.h"
#include "safe_update/tests/support.h"

namespace tivra::safe_update {
namespace {

using namespace testing;
using namespace std::chrono_literals;
using till::Answer;

// The last field holds the blockers; nullopt means none have been announced.
const phase::Ready ready_0410{"0.4.10", "notes", true, std::nullopt};

// Fixture for driving commands as the till's front end would. A test calls manage() to build the
// update object and register its commands, shapes the state with the helpers below, then uses
// call() for commands that answer, or call_until_exit() for those that end the till.
struct CommandsTest : ::testing::Test {
  CommandsTest() {
    // Ending the till is only counted here, so the test process survives and a test can assert how
    // often it was asked.
    till::set_app_exit_handler([this](till::App&) { ++exits; });
  }
  // The handler captures this fixture and is not owned by it; left installed, it would refer to a
  // destroyed object.
  ~CommandsTest() override { till::set_app_exit_handler({}); }

  // Builds a new update object and a new, empty print job state, then registers the commands on
  // them. Phase, download or jobs set up before this call are lost, so tests call it first and
  // prepare afterwards. `came_up` is the version the first status has to mark; `with_data` false
  // stands for a machine without a data folder.
  std::shared_ptr<SafeUpdate> manage(std::optional<std::string> came_up = std::nullopt, bool with_data = true) {
    SafeUpdateServices services;
    // No pause before the till ends, so the tests that exit do not wait for it.
    services.exit_pause = 0ms;
    services.updater.installer_time_limit = 60s;
    s = new_safe_update(with_data ? std::optional(home.data()) : std::nullopt, "0.4.9", std::nullopt,
                        std::move(came_up), false, services);
    jobs = std::make_shared<printing::PrintJobManagerState>();
    hand_to_commands();
    return s;
  }
  void hand_to_commands() {
    // Starts from an empty table so that the commands work on the current `s` and `jobs`, not on
    // those of an earlier case in the same test.
    table = till::CommandTable{};
    register_update_commands(table, s, jobs);
  }
  Answer call(const char* command, const std::string& args = "{}") { return t.call(table, command, args); }
  std::vector<till::testing::Event> events() const { return t.shell->events(); }
  // The kinds of the announced phases in order, cut from the raw payload text: 8 is the length of
  // the searched prefix, so a payload with "kind":"failed" gives failed. Each event needs a kind,
  // since a prefix that is not found is not handled.
  std::vector<std::string> phases() const {
    std::vector<std::string> out;
    for (const auto& e : events()) {
      const auto at = e.payload.find("\"kind\":\"") + 8;
      out.push_back(e.payload.substr(at, e.payload.find('"', at) - at));
    }
    return out;
  }
  // Puts the till where an install can start: phase ready and the package already in memory, so
  // nothing is fetched. Both are set under one lock. The bytes of `package` are what gets run as
  // the installer, hence a shell script by default.
  void make_ready(std::string package = "#!/bin/sh\n") {
    auto f = s->lock();
    f->phase = ready_0410;
    f->downloaded =
        DownloadedUpdate{UpdateRecord{"0.4.10", "notes", "http://127.0.0.1:1/pos/0.4.10/tivra-setup.sh", "sig"},
                         std::vector<std::uint8_t>(package.begin(), package.end())};
  }
  // Creates and migrates the database, then runs `rows_sql` on a connection of its own. An ASSERT
  // in a void helper leaves only the helper, so the calling test goes on after a failure here.
  void make_database(const std::string& rows_sql = "") {
    ASSERT_TRUE(migrate_till_database(till_database(home.data()), 1000ms).ok());
    if (rows_sql.empty()) return;
    auto db = offline_db::Database::open(till_database(home.data()));
    ASSERT_TRUE(db->exec(rows_sql).ok()) << rows_sql;
  }
  // One finished job and one being sent: only the second should count as printing, so a check that
  // merely asked whether jobs exist would not be told apart by an empty list alone.
  void a_job_sending() {
    jobs->value.emplace(printing::PrintJobManager{.emit = t.services().emit});
    jobs->value->jobs.push_back(printing::PrintJob{.id = "done", .state = printing::PrintJobState::success()});
    jobs->value->jobs.push_back(printing::PrintJob{.id = "now", .state = printing::PrintJobState::sending()});
  }
  // Dispatches and pumps until the call is answered or the till asked to end.
  std::optional<Answer> call_until_exit(const char* command, const std::string& args) {
    // Shared with the callback, so an answer that arrives after this function has returned still
    // has somewhere to go.
    auto answer = std::make_shared<std::optional<Answer>>();
    till::dispatch_command(t.app, table, till::Invoke{command, json::parse(args).value(), "main"},
                           [answer](Answer a) { *answer = std::move(a); });
    // Limits the wait to ten seconds of real time; a till that never ends then shows as exits == 0
    // in the test instead of hanging it.
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (exits == 0 && std::chrono::steady_clock::now() < end) t.shell->pump(5ms);
    // Lets work queued around the exit run too. The result stays empty if no answer came, which
    // the install test relies on.
    t.shell->pump(50ms);
    return *answer;
  }

  // Declared first and so destroyed last, after the members that work in its folder.
  TillHome home;
  till::testing::TestApp t;
  till::CommandTable table;
  std::shared_ptr<SafeUpdate> s;
  std::shared_ptr<printing::PrintJobManagerState> jobs = std::make_shared<printing::PrintJobManagerState>();
  // Calls of the exit handler so far; a test with several cases has to reset it itself if a case
  // can exit.
  int exits = 0;
};

// Two pending outbox rows that were not set aside, so they count as unsent sales.
constexpr const char* unsent_two = R"sql(
  INSERT INTO outbox (client_request_id, business_id, register_id, kind, version, rung_at, status, attempts,
                      next_attempt_at, payload) VALUES ('a', 'b', 'r', 'sale', 1, 1, 'pending', 0, 0, '{}'),
                                                       ('b', 'b', 'r', 'sale', 1, 2, 'pending', 0, 0, '{}');)sql";
constexpr const char* parked_one = "INSERT INTO local_parked_carts VALUES ('cart', 'b', 'r', 5, '{}');";
// Joining works because the first statement ends in a semicolon; both then run in one exec.
const std::string unsent_and_parked = std::string(unsent_two) + parked_one;

TEST_F(CommandsTest, TheFirstStatusMarksTheVersionUpOnce) {
  write_backup_of(home, "0.4.8", true);
  // A pending update aimed at the running version: coming up is what completes it, so the marking
  // has to clear it.
  backup::UpdateState state;
  state.pending = pending_for("0.4.9", 1);
  home.write_state(state);
  // The version given here is what the first status marks as up.
  manage("0.4.9");
  auto first = call("update_status");
  ASSERT_TRUE(first.ok) << first.text;
  EXPECT_EQ(first.text, R"({"state":{"kind":"done","version":"0.4.9"},"current":"0.4.9","previous":{"version":"0.4.8",)"
                        R"("savedAt":"2025-03-01T09:15:00Z"},"minimumVersion":null,"skipped":null})");
  EXPECT_FALSE(home.state().pending.has_value());
  EXPECT_EQ(home.state().cameUp->version, "0.4.9");
  // The second status gives the same text but must not repeat the marking, which the single event
  // shows.
  EXPECT_EQ(call("update_status").text, first.text);
  EXPECT_EQ(events().size(), 1u) << "marked once";
}

TEST_F(CommandsTest, StartActsOnlyFromIdleDoneOrFailedAndLaterPutsTheBlockersAside) {
  manage();
  {
    auto f = s->lock();
    // Ready with a blocker already shown, so that putting it aside is a visible change.
    f->phase = phase::Ready{"0.4.10", std::nullopt, true, std::vector{BlockReason::printing}};
  }
  // The command answers null here although it does nothing, so the absence of events is the real
  // check.
  EXPECT_EQ(call("update_start").text, "null");
  EXPECT_TRUE(events().empty()) << "no second flow while ready";
  EXPECT_EQ(call("update_later").text, "null");
  // The first call removed the blockers and announced it; this one finds none and stays silent,
  // leaving one event in total.
  EXPECT_EQ(call("update_later").text, "null");
  ASSERT_EQ(events().size(), 1u);
  EXPECT_NE(events()[0].payload.find(R"("blocked":null)"), std::string::npos) << events()[0].payload;
}

TEST_F(CommandsTest, TheRevertReportIsReadAndAcknowledgedByItsExactTime) {
  manage();
  EXPECT_EQ(call("update_pending_revert").text, "null");
  backup::UpdateState state;
  // 1,740,820,500 seconds is 2025-03-01 09:15:00 UTC, and 120,000,000 nanoseconds become the .120
  // in the expected text.
  state.revert = backup::RevertRecord{"u-7", "recovery", "0.4.9", "0.4.8", {1'740'820'500, 120'000'000}};
  home.write_state(state);
  const auto record = call("update_pending_revert");
  EXPECT_EQ(record.text,
            R"({"by":"u-7","verifier":"recovery","from":"0.4.9","to":"0.4.8","at":"2025-03-01T09:15:00.120+00:00"})");
  const auto bad = call("update_ack_revert", R"({"at":"yesterday"})");
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.text,
            "not a revert time (yesterday): expected an RFC 3339 date and time such as 2025-03-01T09:15:00+00:00");
  // Times are compared as instants, not as text: 10:15:00.12 at +01:00 is 09:15:00.120 UTC, the
  // recorded time. The true also shows that the refused text before it left the record alone.
  EXPECT_EQ(call("update_ack_revert", R"({"at":"2025-03-01T10:15:00.12+01:00"})").text, "true");
  EXPECT_FALSE(home.state().revert.has_value());
  // The same instant again is no error, only false, because the record is already gone.
  EXPECT_EQ(call("update_ack_revert", R"({"at":"2025-03-01T09:15:00.120+00:00"})").text, "false");
  EXPECT_EQ(call("update_ack_revert", "{}").text,
            "invalid args `at` for command `update_ack_revert`: command update_ack_revert missing required key at");
}

TEST_F(CommandsTest, WithoutADataFolder) {
  manage(std::nullopt, false);
  const std::pair<const char*, const char*> cases[] = {
      {"update_ack_revert", R"({"at":"2025-03-01T09:15:00Z"})"},
      {"update_install_now", R"({"busy":{"saleOpen":false,"paymentOpen":false}})"},
      {"update_revert", R"({"request":{"confirmed":true}})"},
  };
  // With the till ready, the install cannot be turned away merely for having nothing to install,
  // and the missing folder must be what refuses it.
  s->lock()->phase = ready_0410;
  for (const auto& [command, args] : cases) {
    const auto a = call(command, args);
    EXPECT_FALSE(a.ok) << command;
    EXPECT_EQ(a.text, "this machine has no app data directory") << command;
  }
  // These two do not fail without a folder: there is simply no report and no tool.
  EXPECT_EQ(call("update_pending_revert").text, "null");
  EXPECT_EQ(call("update_open_recovery").text, R"({"ok":false,"reason":"not_installed"})");
}

TEST_F(CommandsTest, TheRecoveryToolIsOpenedByHand) {
  manage();
  EXPECT_EQ(call("update_open_recovery").text, R"({"ok":false,"reason":"not_installed"})");
  const auto tool = home.install_recovery_stand_in();
  EXPECT_EQ(call("update_open_recovery").text, R"({"ok":true})");
  // The record holds the working directory and nothing before it: opened by hand, the tool gets no
  // arguments and runs in the recovery folder.
  EXPECT_EQ(TillHome::record_of(tool), std::vector<std::string>{"cwd=" + home.recovery().string()});
}

TEST_F(CommandsTest, ArgumentsThatDoNotDecodeAreRefused) {
  manage();
  // The till could install, so a refusal here comes from the arguments alone.
  make_ready();
  // The busy flags may come as an object or as a list in field order. Each row fails at a
  // different point: key absent, field absent, wrong type in the list, list too short, and neither
  // shape.
  const std::pair<const char*, const char*> cases[] = {
      {R"({})",
       "invalid args `busy` for command `update_install_now`: command update_install_now missing required key busy"},
      {R"({"busy":{"saleOpen":true}})",
       "invalid args `busy` for command `update_install_now`: missing field `paymentOpen`"},
      {R"({"busy":[true,"no"]})",
       "invalid args `busy` for command `update_install_now`: invalid type: string \"no\", expected a boolean"},
      {R"({"busy":[true]})",
       "invalid args `busy` for command `update_install_now`: invalid length 1, expected struct TillBusy with 2 "
       "elements"},
      {R"({"busy":"busy"})",
       "invalid args `busy` for command `update_install_now`: invalid type: string \"busy\", expected struct TillBusy"},
  };
  for (const auto& [args, text] : cases) EXPECT_EQ(call("update_install_now", args).text, text) << args;
  // Only `confirmed` is required; a minimum version may be left out, but when given it has to be a
  // string.
  const std::pair<const char*, const char*> reverts[] = {
      {R"({})",
       "invalid args `request` for command `update_revert`: command update_revert missing required key request"},
      {R"({"request":{"minimumVersion":"0.4.9"}})",
       "invalid args `request` for command `update_revert`: missing field `confirmed`"},
      {R"({"request":{"confirmed":true,"minimumVersion":9}})",
       "invalid args `request` for command `update_revert`: invalid type: integer `9`, expected a string"},
  };
  for (const auto& [args, text] : reverts) EXPECT_EQ(call("update_revert", args).text, text) << args;
  // Decoding fails before anything is announced, so the phase on screen does not change.
  EXPECT_TRUE(events().empty());
}

TEST_F(CommandsTest, InstallRefusalsInTheirOrder) {
  // One situation and its refusal. `ready` false leaves the till idle, `keep_download` false drops
  // the package, `rows` is SQL run after the migrations, and `events` is the number announced
  // since the case began.
  struct Case {
    const char* what;
    bool ready;
    bool keep_download;
    const char* busy;
    bool printing;
    const char* rows;
    const char* answer;
    std::size_t events;
  };
  // The first row has every blocker yet answers an empty list: a till that is not ready is refused
  // before blockers are looked at. The second collects them all, in a fixed order, instead of
  // stopping at the first. A dropped outbox blocks like unsent sales, because a count that fails
  // must not pass for zero. In the last row nothing blocks, but there is no package.
  const Case cases[] = {
      {"idle", false, true, R"({"saleOpen":true,"paymentOpen":true})", true, unsent_two, R"({"ok":false,"blocked":[]})",
       0},
      {"everything at once", true, true, R"({"saleOpen":true,"paymentOpen":true})", true, unsent_two,
       R"({"ok":false,"blocked":["sale_open","payment_open","printing","outbox_unsent"]})", 1},
      {"the list form", true, true, "[false,true]", false, "", R"({"ok":false,"blocked":["payment_open"]})", 1},
      {"a job printing", true, true, "[false,false]", true, "", R"({"ok":false,"blocked":["printing"]})", 1},
      {"unsent sales", true, true, "[false,false]", false, unsent_two, R"({"ok":false,"blocked":["outbox_unsent"]})",
       1},
      {"an outbox that cannot be read", true, true, "[false,false]", false, "DROP TABLE outbox;",
       R"({"ok":false,"blocked":["outbox_unsent"]})", 1},
      {"nothing kept to install", true, false, "[false,false]", false, "", R"({"ok":false,"blocked":[]})", 0},
  };
  for (const auto& c : cases) {
    // Each case starts with an empty data folder and a new shell, so neither database rows nor
    // events carry over.
    fs::remove_all(home.data());
    t.shell = std::make_shared<till::testing::FakeShell>();
    // The app is rebuilt because it was given the previous shell.
    t.app = till::App(t.shell, t.runtime);
    // Must come before the phase and the print jobs are set, since it replaces the objects that
    // hold them.
    manage();
    if (c.ready) make_ready();
    if (!c.keep_download) s->lock()->downloaded.reset();
    if (c.printing) a_job_sending();
    make_database(c.rows);
    const std::string args = std::string(R"({"busy":)") + c.busy + "}";
    EXPECT_EQ(call("update_install_now", args).text, c.answer) << c.what;
    EXPECT_EQ(events().size(), c.events) << c.what;
    // The same refusal again announces nothing new.
    EXPECT_EQ(call("update_install_now", args).text, c.answer) << c.what;
    EXPECT_EQ(events().size(), c.events) << c.what;
    EXPECT_EQ(exits, 0) << c.what;
  }
}

TEST_F(CommandsTest, AnInstallThatCannotStartFailsAndEndsThePendingUpdate) {
  manage();
  make_ready();
  backup::UpdateState state;
  // An update to the version about to be installed is pending, and the failed attempt has to end
  // it.
  state.pending = pending_for("0.4.10");
  home.write_state(state);
  // A plain file in the folder's place makes storing the installer fail, after the install has
  // been announced.
  write_file(backup::installers_dir(home.data()), "a file where the folder should be");
  // The answer looks like a refusal without blockers; the cause is told only by the failed event.
  EXPECT_EQ(call("update_install_now", R"({"busy":[false,false]})").text, R"({"ok":false,"blocked":[]})");
  // The phase is set to installing before the work starts, so both events are seen, in this order.
  EXPECT_EQ(phases(), (std::vector<std::string>{"installing", "failed"}));
  EXPECT_NE(events().back().payload.find(R"("reason":"install_failed")"), std::string::npos);
  EXPECT_NE(events().back().payload.find(R"("restored":true)"), std::string::npos);
  EXPECT_FALSE(home.state().pending.has_value());
  EXPECT_FALSE(s->lock()->downloaded.has_value()) << "consumed by the attempt";
  EXPECT_EQ(exits, 0);
}

TEST_F(CommandsTest, InstallNowStartsTheInstallerAndEndsTheTill) {
  manage();
  // The package is a script that writes down its arguments and working directory, so the test can
  // see how it was started.
  make_ready(read_file(fs::path(TIVRA_STAND_INS) / "record-args.sh"));
  // No rows: the outbox is readable and empty, and nothing blocks.
  make_database();
  const auto answer = call_until_exit("update_install_now", R"({"busy":{"saleOpen":false,"paymentOpen":false}})");
  EXPECT_FALSE(answer.has_value()) << "the call gets no answer: the till ends";
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(till::requested_exit_code(), 0);
  EXPECT_EQ(phases(), std::vector<std::string>{"installing"});
  const auto installer = backup::installers_dir(home.data()) / "tivra-setup.sh";
  // Started with the single argument /S, in the folder it was stored in.
  EXPECT_EQ(TillHome::record_of(installer),
            (std::vector<std::string>{"/S", "cwd=" + backup::installers_dir(home.data()).string()}));
  // Read, write and execute for the owner and nothing for others; without execute permission the
  // script could not be started.
  EXPECT_EQ(fs::status(installer).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(CommandsTest, RevertChecksInTheirOrder) {
  // One revert request and its refusal. `minimum_after` is the minimum version the till remembers
  // afterwards, null for none.
  struct Case {
    const char* what;
    bool backup;
    const char* request;
    bool printing;
    const char* rows;  // null: no database at all
    const char* answer;
    const char* minimum_after;
  };
  // The rows follow the order of the checks. A missing backup comes before the confirmation, and
  // an unconfirmed request does not store its minimum. With backup 0.4.8, minimum 0.4.9 refuses
  // before the till's own work is looked at, while 0.4.8 is allowed, so that row goes on to the
  // parked sale. A confirmed request stores its minimum even when refused. The last row passes
  // every check and fails only at starting the tool.
  const Case cases[] = {
      {"no backup, even unconfirmed", false, R"({"confirmed":false})", true, parked_one,
       R"({"ok":false,"blocked":["no_previous"]})", nullptr},
      {"not confirmed", true, R"({"confirmed":false,"minimumVersion":"0.4.9"})", true, parked_one,
       R"({"ok":false,"blocked":[]})", nullptr},
      {"below the minimum", true, R"({"confirmed":true,"minimumVersion":"0.4.9"})", true, parked_one,
       R"({"ok":false,"blocked":["below_minimum"]})", "0.4.9"},
      {"the list form", true, R"([true,"0.4.8"])", false, parked_one, R"({"ok":false,"blocked":["parked_sales"]})",
       "0.4.8"},
      {"everything the till is doing", true, R"({"confirmed":true})", true, unsent_and_parked.c_str(),
       R"({"ok":false,"blocked":["printing","outbox_unsent","parked_sales"]})", nullptr},
      {"parked sales that cannot be counted", true, R"({"confirmed":true})", false, "DROP TABLE local_parked_carts;",
       R"({"ok":false,"blocked":["parked_sales"]})", nullptr},
      {"no database, no recovery tool", true, R"({"confirmed":true})", false, nullptr,
       R"({"ok":false,"failed":"revert_failed"})", nullptr},
  };
  for (const auto& c : cases) {
    fs::remove_all(home.data());
    t.shell = std::make_shared<till::testing::FakeShell>();
    t.app = till::App(t.shell, t.runtime);
    manage();
    if (c.backup) write_backup_of(home, "0.4.8", true);
    if (c.printing) a_job_sending();
    // Null leaves the database missing, which counts as nothing unsent or parked; an empty string
    // would create one without rows.
    if (c.rows) make_database(c.rows);
    EXPECT_EQ(call("update_revert", std::string(R"({"request":)") + c.request + "}").text, c.answer) << c.what;
    // Refusals announce nothing; only the case that got as far as starting the tool changes the
    // phase.
    const bool failed = std::string(c.answer).find("failed") != std::string::npos;
    EXPECT_EQ(phases(), failed ? std::vector<std::string>{"failed"} : std::vector<std::string>{}) << c.what;
    EXPECT_EQ(s->lock()->minimum_version, c.minimum_after ? std::optional<std::string>(c.minimum_after) : std::nullopt)
        << c.what;
  }
  // The shell was replaced for each case, so these are the events of the last one.
  EXPECT_NE(events().back().payload.find(R"("reason":"revert_failed","detail":"could not start )"), std::string::npos);
  EXPECT_EQ(exits, 0);
}

TEST_F(CommandsTest, NoRevertWhileAnUpdateIsDownloadedOrInstalled) {
  manage();
  write_backup_of(home, "0.4.8", true);
  // Backup and tool are both in place, so only the phase can stop the revert.
  const auto tool = home.install_recovery_stand_in();
  // One example of each phase in which an update is under way.
  for (const UpdatePhase& p : {UpdatePhase{phase::Downloading{"0.4.10", 40, 400, 1000}},
                               UpdatePhase{phase::BackingUp{"0.4.10", 0}}, UpdatePhase{phase::Installing{"0.4.10"}}}) {
    s->lock()->phase = p;
    const auto a = call("update_revert", R"({"request":{"confirmed":true}})");
    // This is an error, not an answer with blockers as in the other refusals.
    EXPECT_FALSE(a.ok) << phase_kind(p);
    EXPECT_EQ(a.text, "an update is being downloaded or installed; a revert can be asked once it has finished");
  }
  EXPECT_TRUE(events().empty());
  EXPECT_FALSE(fs::exists(tool.string() + ".args"));
}

TEST_F(CommandsTest, ARevertHandsOverToTheRecoveryToolAndEndsTheTill) {
  manage();
  write_backup_of(home, "0.4.8", true);
  make_database();
  const auto tool = home.install_recovery_stand_in();
  // The minimum equals the backup's version, which is still allowed.
  const auto answer = call_until_exit("update_revert", R"({"request":{"confirmed":true,"minimumVersion":"0.4.8"}})");
  // Unlike an install, a revert answers its caller before the till ends.
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->text, R"({"ok":true})");
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(till::requested_exit_code(), 0);
  EXPECT_EQ(phases(), std::vector<std::string>{"restarting"});
  EXPECT_NE(events().back().payload.find(R"({"kind":"restarting","version":"0.4.8"})"), std::string::npos);
  // The tool is told this process's id and the reason for the restore, and runs in the recovery
  // folder.
  EXPECT_EQ(TillHome::record_of(tool),
            (std::vector<std::string>{"restore", "--wait-pid", std::to_string(platform::current_process_id()),
                                      "--reason", "revert", "cwd=" + home.recovery().string()}));
}

}  // namespace
}  // namespace tivra::safe_update

namespace tivra::safe_update {
namespace {

// After a start that met a busy database, the first status sends the marking
// through the busy-start work (its pauses recorded, never slept). Each case
// has a runtime of its own with one blocking thread, and waits for it to
// have done that work: what the case checks then is its outcome, and
// nothing of it runs on into the next case.
TEST_F(CommandsTest, AfterABusyStartTheMarkingWaitsForTheDatabase) {
  // `break_migrations` makes the migrations fail for good, `tool` installs the recovery tool, and
  // `marked` and `exits` are the expected results; with both false the till just stays as it was.
  struct Case {
    const char* what;
    bool break_migrations;
    bool tool;
    bool marked;
    bool exits;
  };
  const Case cases[] = {
      {"the database is free now", false, true, true, false},
      {"its migrations fail: handed over", true, true, false, true},
      {"its migrations fail and no recovery tool", true, false, false, false},
  };
  for (const auto& c : cases) {
    fs::remove_all(home.data());
    t.shell = std::make_shared<till::testing::FakeShell>();
    t.runtime = std::make_shared<till::Runtime>(2, 1);
    t.app = till::App(t.shell, t.runtime);
    // The second case ends the till, so the count is set back for each case.
    exits = 0;
    // Marks migration 26 as failed half-way, a failure that waiting cannot cure.
    make_database(c.break_migrations ? "UPDATE _tivra_migrations SET success = 0 WHERE version = 26" : "");
    const auto tool = c.tool ? home.install_recovery_stand_in() : fs::path();
    SafeUpdateServices services;
    // Pauses return at once, and a short database wait keeps each attempt brief.
    services.pause = [](std::chrono::milliseconds) {};
    services.database_wait = 20ms;
    // Built directly instead of through manage(), which passes false for the flag that says the
    // start met a busy database and uses other services.
    s = new_safe_update(home.data(), "0.4.9", std::nullopt, "0.4.9", true, services);
    hand_to_commands();
    // The first status must not claim the version is up before the database has been checked.
    EXPECT_EQ(call("update_status").text.find(R"("kind":"done")"), std::string::npos) << c.what;
    std::promise<void> drained;
    // The only blocking thread takes its work in order, so this task runs after the marking work
    // queued by the status call.
    asio::post(t.runtime->blocking(), [&drained] { drained.set_value(); });
    drained.get_future().wait();
    if (c.marked) {
      // The event can arrive a little after the work itself is done, hence the repeated look.
      EXPECT_TRUE(eventually([&] { return phases() == std::vector<std::string>{"done"}; })) << c.what;
      EXPECT_EQ(home.state().cameUp->version, "0.4.9") << c.what;
    }
    if (c.exits) {
      EXPECT_TRUE(eventually([&] {
        // The exit is carried out by the shell's loop, which runs only while the test pumps it.
        t.shell->pump();
        return exits == 1;
      })) << c.what;
      const auto record = TillHome::record_of(tool);
      ASSERT_GE(record.size(), 6u) << c.what;
      EXPECT_EQ(record[4], "migration_failed") << c.what;
      EXPECT_EQ(record[6], "migrate the till database: migration 26 was partly applied and is recorded as failed");
    }
    // Without a tool to hand over to, the till keeps running and the version is not recorded as
    // up.
    if (!c.marked && !c.exits) {
      t.shell->pump();
      EXPECT_EQ(exits, 0) << c.what;
      EXPECT_TRUE(phases().empty()) << c.what;
      EXPECT_FALSE(home.state().cameUp.has_value()) << c.what;
    }
  }
}

}  // namespace
}  // namespace tivra::safe_update
