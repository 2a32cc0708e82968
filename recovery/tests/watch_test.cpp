// The watch command: real runs against a stand-in till that comes up, never
// comes up or ends the update, and in-process runs on a stepped clock for
// the time limits and the records that decide.
#include <gtest/gtest.h>

#include "backup/src/journal.h"
#include "backup/src/layout.h"
#include "backup/src/state_file.h"
#include "backup/src/writer.h"
#include "platform/registry_values.h"
#include "recovery/src/watch.h"
#include "recovery/tests/fake_platform.h"
#include "recovery/tests/support.h"

namespace tivra::recovery {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// Stands in for a disk with room to spare: the largest possible number of free bytes and no error.
backup::fs::SysError plenty(const stdfs::path&, std::uint64_t& free) {
  free = UINT64_MAX;
  return {};
}

// 0.4.9 installed and saved with its install folder, 0.5.0 pending.
void prepare_update(const Home& home) {
  home.set_uninstall_value("InstallLocation", home.install().string());
  // The script takes the till's place before the backup is written, so the saved install folder
  // holds it too.
  stdfs::copy_file(stdfs::path(TIVRA_RECOVERY_STAND_INS) / "till.sh", home.install() / "tivra");
  write(home.root() / "setup", "installer");
  auto written =
      backup::write_backup({home.data(), "0.4.9", plenty, backup::BackupReason::Installer},
                           {home.install(), std::nullopt, std::nullopt,
                            backup::InstallerSourceFile{home.root() / "setup", backup::InstallerSource::Cache}});
  // A failed ASSERT leaves only this helper, but googletest skips a test's body after a fatal
  // failure in SetUp, from which this is called.
  ASSERT_TRUE(written) << written.error().message();
  ASSERT_TRUE(backup::state_set_pending(home.data(), "0.4.9", "0.5.0"));
}

class WatchRun : public ::testing::Test {
 protected:
  void SetUp() override { prepare_update(home); }
  RunResult watch(const std::string& till, const std::string& timeout = "30") {
    return run_recovery({"watch", "--version", "0.5.0", "--timeout", timeout},
                        {{"STAND_IN_TILL", till}, {"STAND_IN_VERSION", "0.5.0"}});
  }
  Home home;
};

TEST_F(WatchRun, ANewVersionThatComesUpEndsTheWatchWithNothingToDo) {
  home.set_installed_version("0.5.0");
  auto r = watch("comes-up");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The record is read from the state file in the home folder after the run has ended, so it shows
  // what the separate process left on disk.
  const auto state = backup::read_state(home.data());
  ASSERT_TRUE(state.cameUp);
  EXPECT_EQ(state.cameUp->version, "0.5.0");
}

TEST_F(WatchRun, ATillThatEndsTheUpdateWithoutComingUpLeavesNothingToWatch) {
  home.set_installed_version("0.5.0");
  auto r = watch("ends-pending");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The exit code is 0 as in the test above; the missing cameUp record is what tells the two
  // endings apart.
  EXPECT_FALSE(backup::read_state(home.data()).cameUp);
}

TEST_F(WatchRun, ATillThatNeverComesUpIsHandedToTheAutomaticRestore) {
  home.set_installed_version("0.5.0");
  // One second is enough for a till that never comes up, and keeps the test short.
  auto r = watch("never", "1");
  // Without a window the restore runs on, its steps on standard error; this
  // fixture's installer cannot run, which ends it on Failed.
  EXPECT_EQ(r.exit_code, 1);
  // (The window's own reason comes from the video layer: no display here.)
  EXPECT_TRUE(r.err.starts_with("tivra-recovery: the progress window failed: ")) << r.err;
  // The leading newline makes sure the message starts a line of its own, after the video layer's
  // reason, whose wording is not compared.
  EXPECT_NE(r.err.find("\ntivra-recovery: restoring without a window\n"
                       "Closing\nRestoring\nInstalling\nFailed { "),
            std::string::npos)
      << r.err;
}

TEST_F(WatchRun, AnInstallerThatLeftTheOldVersionDropsThePendingUpdate) {
  home.set_installed_version("0.4.9");
  ASSERT_TRUE(
      platform::registry::Store(home.registry()).set_string(backup::runonce_key, backup::runonce_check_value, "x"));
  auto r = watch("never");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(backup::read_state(home.data()).pending);
  // The answer has two layers: the outer one tells whether the read worked, the inner one whether
  // the value exists.
  auto check = platform::registry::Store(home.registry()).get(backup::runonce_key, backup::runonce_check_value);
  ASSERT_TRUE(check);
  EXPECT_FALSE(*check) << "TivraRecoveryCheck removed";

  // Half an install: the old version's files changed.
  ASSERT_TRUE(backup::state_set_pending(home.data(), "0.4.9", "0.5.0"));
  // The installed version still reads 0.4.9, but the program file now differs from the one saved
  // by prepare_update. That alone turns the same watch from a dropped update into a restore, with
  // the pending record kept.
  write(home.install() / "tivra", "#!/bin/sh\n# half written\n");
  r = watch("never");
  EXPECT_EQ(r.exit_code, 1) << "handed to the automatic restore";
  EXPECT_TRUE(backup::read_state(home.data()).pending);
}

// In-process: the decisions on a stepped clock.
class WatchDecision : public ::testing::Test {
 protected:
  void SetUp() override {
    prepare_update(home);
    platform.data = home.data();
    platform.installed = "0.5.0";
    clock.now = [this] { return now; };
    // Sleeping only moves `now` forward and notes the length, so long limits pass at once and the
    // tests can count the pauses.
    clock.sleep = [this](std::chrono::milliseconds d) {
      pauses.push_back(d);
      now += d;
    };
  }
  WatchResult watch(WatchCommand c) { return run_watch(platform, c, clock); }
  // Writes the record that a till leaves when it is up, with a time chosen by the test.
  void came_up(backup::UtcTime at) {
    ASSERT_TRUE(backup::update_state(home.data(), [at](backup::UpdateState& s) {
      s.cameUp = backup::CameUp{"0.5.0", at};
    }));
  }

  Home home;
  FakePlatform platform;
  WaitClock clock;
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  std::vector<std::chrono::milliseconds> pauses;
};

// The limit is reached at once, yet the till is started and checked one time before the watch
// gives up, without a pause.
TEST_F(WatchDecision, ZeroTimeoutStartsTheTillAndEndsOnTheFirstRound) {
  EXPECT_EQ(watch({"0.5.0", std::nullopt, 0}), WatchResult::NotCameUp);
  EXPECT_EQ(platform.starts, 1);
  EXPECT_TRUE(pauses.empty());
}

TEST_F(WatchDecision, ChecksEveryHalfSecondAndOnlyACameUpOfThisUpdateCounts) {
  const auto started = backup::read_state(home.data()).pending->startedAt;
  // One second before the pending update's start, so the right version alone is not enough.
  came_up({started.seconds - 1, started.nanos});  // an earlier attempt
  EXPECT_EQ(watch({"0.5.0", std::nullopt, 2}), WatchResult::NotCameUp);
  // Two seconds in steps of 500 ms make four pauses.
  EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>(4, 500ms));

  // A time equal to the update's start counts. The record is written during the start itself, so
  // the first check finds it and no pause follows.
  platform.on_start = [&] { came_up(started); };
  pauses.clear();
  EXPECT_EQ(watch({"0.5.0", std::nullopt, 120}), WatchResult::CameUp);
  EXPECT_TRUE(pauses.empty());
  EXPECT_EQ(platform.starts, 2);

  platform.on_start = {};
  EXPECT_EQ(watch({"0.5.0", 77, 120}), WatchResult::CameUp);
  EXPECT_EQ(platform.starts, 2) << "already up: the till is not started again";
  ASSERT_EQ(platform.waits.size(), 1u);
  // The 77 of the command comes back with a wait limit of 30 minutes, apart from the 120 seconds
  // given for coming up.
  EXPECT_EQ(platform.waits[0], std::make_pair(77u, std::chrono::milliseconds(30min)));
}

TEST_F(WatchDecision, NothingToWatchWithoutAMatchingUpdateOrDuringARestore) {
  // The pending update is to 0.5.0, so a watch for 0.5.1 has no match. The later count of 0 starts
  // covers this call too.
  EXPECT_EQ(watch({"0.5.1", std::nullopt, 0}), WatchResult::NothingToWatch);
  platform.running = true;
  EXPECT_EQ(watch({"0.5.0", std::nullopt, 0}), WatchResult::NotCameUp);
  EXPECT_EQ(platform.starts, 0) << "a running till is not started again";

  ASSERT_TRUE(backup::write_marker(home.data(), {"0.4.9", backup::RestorePhase::Started, 99, backup::utc_now(), {}}));
  EXPECT_EQ(watch({"0.5.0", std::nullopt, 0}), WatchResult::NothingToWatch);
  // A restore journal that cannot be read is treated like one that tells of a restore under way.
  write(backup::restore_journal_path(home.data()), "damaged");
  EXPECT_EQ(watch({"0.5.0", std::nullopt, 0}), WatchResult::NothingToWatch);
  // The marker has to go before the last check, or it would itself account for NothingToWatch and
  // hide the effect of the missing pending record.
  ASSERT_TRUE(backup::clear_restore_marker(home.data()));

  ASSERT_TRUE(backup::state_clear_pending(home.data()));
  EXPECT_EQ(watch({"0.5.0", std::nullopt, 0}), WatchResult::NothingToWatch);
}

// So many seconds do not fit the steady clock's time type. The till comes up during its start, so
// the test need not step through the wait.
TEST_F(WatchDecision, ATimeoutBeyondTheClockWaitsForTheTill) {
  platform.on_start = [&] { came_up(backup::read_state(home.data()).pending->startedAt); };
  EXPECT_EQ(watch({"0.5.0", std::nullopt, UINT64_MAX}), WatchResult::CameUp);
}

}  // namespace
}  // namespace tivra::recovery
