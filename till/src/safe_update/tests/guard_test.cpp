// The start-up guard across simulated starts on a fixture data folder, with
// the stand-in tivra-recovery that records how it was started. Each start is
// a fresh guard (its lock, its log); the pauses between migration attempts
// are recorded, never slept, and the end of the process is recorded too.
#include "safe_update/guard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backup/src/journal.h"
#include "backup/src/state_file.h"
#include "offline_db/database.h"
#include "platform/process.h"
#include "safe_update/db.h"
#include "safe_update/tests/support.h"

namespace tivra::safe_update {
namespace {

using namespace testing;
using namespace std::chrono_literals;
using Kind = GuardAnswer::Kind;

// This is 2026-01-01T00:56:40.5 UTC. The half second shows whether fractions survive in stored
// outcomes and log lines.
const backup::UtcTime now{1'767'229'000, 500'000'000};

struct GuardTest : ::testing::Test {
  // Replaces the clock, the pauses and the end of the process, so a start takes no real waiting
  // and cannot end the test program.
  GuardTest() {
    env.now = [] { return now; };
    // The machine came up 229,000 seconds, over two days, before `now`, so the installs dated 660
    // seconds back in these tests began after that boot.
    env.boot_time = [] { return std::optional<backup::UtcTime>(backup::UtcTime{1'767'000'000, 0}); };
    env.pause = [this](std::chrono::milliseconds d) { pauses.push_back(d); };
    // Keeps each try against a locked database short, as a test holds the lock for the whole
    // start.
    env.database_wait = 20ms;
    // Returns to the guard where a real end of the process would not, which lets a test read both
    // the exit code and the guard's answer.
    env.end_process = [this](int code) { ended_with = code; };
  }

  GuardAnswer start(StartUpGuard& guard) { return guard.run(home.data(), "0.4.9", env); }
  // The guard is gone when this returns and its lock with it, so the next start can take the lock.
  // A test that needs the lock held keeps its own guard and uses the form above.
  GuardAnswer start() {
    StartUpGuard guard;
    return start(guard);
  }
  std::string guard_log() const { return read_file(home.recovery() / "guard.log"); }
  std::vector<std::string> handed_over_with(const fs::path& tool) const {
    auto record = TillHome::record_of(tool);
    // The tool's record ends with the folder line, which is taken off so the rest compares
    // directly with the arguments. An empty record means the tool did not run, and removing from
    // an empty list is not allowed.
    if (!record.empty()) record.pop_back();  // the folder it ran in, checked apart
    return record;
  }
  std::vector<std::string> restore_args(const char* reason, const std::string& detail) const {
    // The process id is that of the test program itself, since the guard runs inside it and is the
    // process the tool has to wait for.
    return {"restore",  "--wait-pid", std::to_string(platform::current_process_id()), "--reason", reason,
            "--detail", detail};
  }

  TillHome home;
  GuardEnvironment env;
  std::vector<std::chrono::milliseconds> pauses;
  // Stays empty until the guard ends the process, so "not ended" can be told from an exit code of
  // 0.
  std::optional<int> ended_with;
};

TEST_F(GuardTest, WithoutADataFolderNothingHappensButTheLockWaitIsSet) {
  // A value other than the expected 2 s, so the check below only passes if the guard sets the wait
  // itself, even without a data folder.
  backup::set_state_lock_wait(10s);
  StartUpGuard guard;
  const auto answer = guard.run(std::nullopt, "0.4.9", env);
  EXPECT_EQ(answer.kind, Kind::proceed);
  EXPECT_FALSE(answer.outcome || answer.came_up_pending);
  EXPECT_EQ(backup::state_lock_wait(), std::chrono::steady_clock::duration(2s));
  EXPECT_FALSE(fs::exists(home.recovery()));
}

TEST_F(GuardTest, TheFourthCountedStartHandsOver) {
  const auto tool = home.install_recovery_stand_in();
  backup::UpdateState s;
  s.pending = pending_for("0.4.9");
  home.write_state(s);
  // Each start that never reports a successful opening leaves its count in the state file: 1, 2,
  // 3. Three counted starts still proceed.
  for (int n = 1; n <= 3; ++n) {
    const auto answer = start();
    EXPECT_EQ(answer.kind, Kind::proceed) << "start " << n;
    EXPECT_EQ(answer.came_up_pending, "0.4.9") << "start " << n;
    EXPECT_EQ(home.state().pending->attempts, static_cast<std::uint32_t>(n));
  }
  EXPECT_TRUE(fs::exists(till_database(home.data()))) << "every start migrates the database";
  EXPECT_FALSE(fs::exists(tool.string() + ".args"));

  // The state already holds 3 attempts, so this start hands over and its message names the 3
  // starts before it.
  EXPECT_EQ(start().kind, Kind::handed_over);
  EXPECT_EQ(ended_with, 0);
  EXPECT_EQ(handed_over_with(tool), restore_args("start_failed", "0.4.9 started 3 times without opening"));
  EXPECT_EQ(TillHome::record_of(tool).back(), "cwd=" + home.recovery().string());
  EXPECT_TRUE(home.state().pending.has_value()) << "left for the recovery tool";
}

TEST_F(GuardTest, ASecondStartEndsWithoutTouchingTheUpdateState) {
  backup::UpdateState s;
  s.pending = pending_for("0.4.9");
  home.write_state(s);
  // Stays alive to the end of the test and so keeps the lock, which is what makes the next start a
  // second one.
  StartUpGuard first;
  ASSERT_EQ(start(first).kind, Kind::proceed);
  // Read after the first start has counted itself; the comparison of the whole file then catches
  // an extra count as well as any other rewrite.
  const std::string before = read_file(home.state_file());
  StartUpGuard second;
  EXPECT_EQ(start(second).kind, Kind::end_this_start);
  EXPECT_EQ(read_file(home.state_file()), before);
  EXPECT_NE(guard_log().find(" WARN start-up guard: Tivra is already running; this second start counts nothing\n"),
            std::string::npos)
      << guard_log();
}

TEST_F(GuardTest, ALockedDatabaseGivesTheWarningAndANormalStart) {
  // With the migrations already applied, the lock is the only thing that can stop the guard's own
  // attempt.
  ASSERT_TRUE(migrate_till_database(till_database(home.data()), env.database_wait).ok());
  auto writer = std::move(offline_db::Database::open(till_database(home.data()))).value();
  // An immediate transaction takes the write lock at once. It is never committed, and `writer`
  // lives to the end of the test, so both starts below meet a locked database.
  ASSERT_TRUE(writer.exec("BEGIN IMMEDIATE; CREATE TABLE other_program (x);").ok());
  backup::UpdateState s;
  s.pending = pending_for("0.4.9");
  home.write_state(s);

  {
    // The inner scope ends this guard and releases its lock; otherwise the plain start further
    // down would count as a second start.
    StartUpGuard guard;
    const auto counted = start(guard);
    EXPECT_EQ(counted.kind, Kind::proceed);
    EXPECT_EQ(counted.came_up_pending, "0.4.9");
    EXPECT_TRUE(counted.database_was_busy);
    EXPECT_TRUE(guard.database_was_busy());
  }
  // Two recorded pauses of 2 s come between three attempts. The list is checked before the next
  // start, which could add to it.
  EXPECT_EQ(pauses, (std::vector<std::chrono::milliseconds>{2000ms, 2000ms}));
  EXPECT_NE(guard_log().find(" WARN start-up guard: the till database is busy (migrate the till database: database is "
                             "locked (code: 5)); starting without restoring\n"),
            std::string::npos)
      << guard_log();

  home.write_state({});  // a start that counts nothing only logs it
  const auto plain = start();
  EXPECT_EQ(plain.kind, Kind::proceed);
  // The database is still locked here, but the busy flag belongs to a start with a pending
  // install, so a plain start leaves it unset and logs an error instead of the warning.
  EXPECT_FALSE(plain.came_up_pending || plain.database_was_busy);
  EXPECT_NE(guard_log().find(" ERROR start-up guard: migrate the till database: database is locked (code: 5) "
                             "(no install pending, so nothing is restored)\n"),
            std::string::npos)
      << guard_log();
}

TEST_F(GuardTest, EveryReasonToHandOver) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::vector<std::string> args;
    // Expected only where a usable pending update exists to record it in; the two journal cases
    // hand over without one.
    bool token = false;  // a one-time token recorded with the pending update
  };
  const Case cases[] = {
      {"a restore journal",
       [&] {
         // A well-formed journal is enough by itself: no update state is written, and the restore
         // is still resumed.
         ASSERT_TRUE(
             backup::write_marker(home.data(), backup::Marker{"0.4.8", backup::RestorePhase::AsideDone, 5, now, "u"}));
       },
       restore_args("install_failed", "A restore stopped before it finished.")},
      // A journal is only ever replaced whole: a damaged one is for a person
      // with the PIN, never for an automatic restore.
      {"a damaged restore journal",
       [&] {
         // The text breaks off after the first key. The pending install with 3 attempts would
         // alone lead to an automatic restore, so the expected "window" arguments show that the
         // damaged journal is looked at first.
         write_file(backup::restore_journal_path(home.data()), "{\"version\":");
         backup::UpdateState s;
         s.pending = pending_for("0.4.9", 3);
         home.write_state(s);
       },
       {"window", "--reason", "failed-install"}},
      {"a counted start whose migrations fail",
       [&] {
         ASSERT_TRUE(migrate_till_database(till_database(home.data()), env.database_wait).ok());
         auto db = offline_db::Database::open(till_database(home.data()));
         // Marks a migration as applied that the program's list does not have. That is a real
         // migration failure, not a busy database, so it leads to a restore.
         ASSERT_TRUE(db->exec("INSERT INTO _tivra_migrations VALUES (999, 'later', 0, 1, x'00', 0)").ok());
         backup::UpdateState s;
         s.pending = pending_for("0.4.9");
         home.write_state(s);
       },
       restore_args(
           "migration_failed",
           "migrate the till database: migration 999 was applied before but is missing from the migration list"),
       true},
      {"an install of another version that stopped",
       [&] {
         write_backup_of(home, "0.4.8", false);
         backup::UpdateState s;
         // The pending install is for 0.4.10 while 0.4.9 is what starts, and it dates from 11
         // minutes ago.
         s.pending = pending_for("0.4.10", 0, backup::UtcTime{now.seconds - 660, 0});
         home.write_state(s);
       },
       restore_args("install_failed", "The installation of 0.4.10 over 0.4.8 stopped before it finished."), true},
  };
  for (const auto& c : cases) {
    // Removes the last case's journal, state, database and tool record. The tool lives under this
    // folder too, so it has to be installed again before the case is arranged.
    fs::remove_all(home.data());
    const auto tool = home.install_recovery_stand_in();
    c.arrange();
    ended_with.reset();
    EXPECT_EQ(start().kind, Kind::handed_over) << c.what;
    EXPECT_EQ(ended_with, 0) << c.what;
    EXPECT_EQ(handed_over_with(tool), c.args) << c.what;
    const auto pending = home.state().pending;
    // A case without a pending update has nowhere to keep a token and counts as having none.
    const auto token = pending ? pending->handoverToken : std::nullopt;
    EXPECT_EQ(token.has_value(), c.token) << c.what;
    if (token) {
      // 64 lowercase hex digits are 32 bytes.
      EXPECT_THAT(*token, ::testing::MatchesRegex("[0-9a-f]{64}")) << c.what;
    }
  }
}

TEST_F(GuardTest, WithoutTheRecoveryToolTheTillOpensInTheFailedState) {
  backup::UpdateState s;
  s.pending = pending_for("0.4.9", 3);
  home.write_state(s);
  const auto answer = start();
  EXPECT_EQ(answer.kind, Kind::proceed);
  EXPECT_FALSE(ended_with.has_value());
  ASSERT_TRUE(answer.outcome.has_value());
  // The failed handover is turned into an outcome the till can show: the reason that would have
  // gone to the tool, `false` for restored, and the time of this start.
  EXPECT_EQ(*answer.outcome,
            (backup::Outcome{"0.4.9", "start_failed", "0.4.9 started 3 times without opening", false, now}));
  EXPECT_FALSE(answer.came_up_pending.has_value());
  // Were it left in place, the next start would find the same 3 attempts and try to hand over
  // again.
  EXPECT_FALSE(home.state().pending.has_value()) << "the pending install is ended";
  EXPECT_NE(guard_log().find(" ERROR start-up guard: wanted to restore (Failure { reason: StartFailed, detail: "
                             "Some(\"0.4.9 started 3 times without opening\") }) but could not start Tivra Recovery: "
                             "could not start " +
                             recovery_program(home.data()).string() + ": No such file or directory\n"),
            std::string::npos)
      << guard_log();
}

TEST_F(GuardTest, TheOutcomeForThisVersionIsTakenAndACancelledInstallIsLogged) {
  write_backup_of(home, "0.4.9", true);
  backup::UpdateState s;
  // The outcome names 0.4.9, the version that is starting, while the pending install names
  // another; one start has to settle both.
  s.outcome = backup::Outcome{"0.4.9", "migration_failed", "x", true, {}};
  s.pending = pending_for("0.4.10", 0, backup::UtcTime{now.seconds - 660, 0});
  home.write_state(s);
  const auto answer = start();
  EXPECT_EQ(answer.kind, Kind::proceed);
  ASSERT_TRUE(answer.outcome.has_value());
  EXPECT_EQ(answer.outcome->reason, "migration_failed");
  // Both are cleared from the file, so the next start does not report them a second time.
  EXPECT_FALSE(home.state().outcome || home.state().pending);
  EXPECT_NE(guard_log().find(" WARN start-up guard: the install of 0.4.10 over 0.4.8 was cancelled; 0.4.9 runs\n"),
            std::string::npos)
      << guard_log();
}

// The fraction takes as many digits as it needs: none for 0, three for half a second, nine for a
// single nanosecond.
TEST_F(GuardTest, GuardLogLinesCarryTheUtcTimeAndTheirLevel) {
  EXPECT_EQ(guard_log_line(backup::UtcTime{1'767'229'000, 0}, log::Level::warn, "w"),
            "2026-01-01T00:56:40+00:00 WARN w");
  EXPECT_EQ(guard_log_line(backup::UtcTime{1'767'229'000, 500'000'000}, log::Level::error, "e"),
            "2026-01-01T00:56:40.500+00:00 ERROR e");
  EXPECT_EQ(guard_log_line(backup::UtcTime{1'767'229'000, 1}, log::Level::error, "e"),
            "2026-01-01T00:56:40.000000001+00:00 ERROR e");
}

TEST_F(GuardTest, AGuardLogPastTheLimitIsRemovedBeforeTheNextLine) {
  const fs::path file = home.recovery() / "guard.log";
  // The limit itself is still allowed: a file of exactly that size gets the line added, and one
  // byte more removes it first. The size is taken before the new line, so a file can end up past
  // the limit until the next write.
  for (std::uint64_t size : {guard_log_limit, guard_log_limit + 1}) {
    write_file(file, std::string(size, 'x'));
    GuardLog log;
    log.set_path(file);
    log.write(log::Level::warn, "next", now);
    const std::string line = guard_log_line(now, log::Level::warn, "next") + "\n";
    if (size == guard_log_limit) EXPECT_EQ(read_file(file), std::string(size, 'x') + line);
    else EXPECT_EQ(read_file(file), line);
  }
}

TEST_F(GuardTest, TheKeptLinesAreReplayedIntoTheLogUnderTheGuardsTarget) {
  const fs::path folder = home.root() / "logs";
  ASSERT_TRUE(log::init({.folder = folder, .to_stdout = false}).ok());
  // Without a path the lines are only held in memory, as the log file plays no part in this test.
  GuardLog kept;
  kept.write(log::Level::warn, "first line", now);
  kept.write(log::Level::error, "second line", now);
  kept.replay();
  // Written after the replay, so it must be missing from the log and be the only line still kept:
  // a replay empties the list and does not switch to direct logging.
  kept.write(log::Level::warn, "after the replay", now);
  // Makes sure the lines have reached the file before it is read.
  log::flush();
  const std::string text = read_file(folder / "tivra.log");
  const auto first = text.find("[tivra_pos_lib::safe_update::guard] first line");
  const auto second = text.find("[tivra_pos_lib::safe_update::guard] second line");
  EXPECT_NE(first, std::string::npos) << text;
  EXPECT_NE(second, std::string::npos) << text;
  EXPECT_LT(first, second);
  EXPECT_EQ(text.find("after the replay"), std::string::npos);
  EXPECT_EQ(kept.kept().size(), 1u);
  // The logger is shared by the whole test program, so it is set up again without a folder and
  // later tests do not write into this one's.
  ASSERT_TRUE(log::init({.to_stdout = false}).ok());
}

}  // namespace
}  // namespace tivra::safe_update
