// The till's update-state transactions on a fixture data folder.
#include "safe_update/state_ops.h"

#include <gtest/gtest.h>

#include "backup/src/fs.h"
#include "backup/src/journal.h"
#include "platform/file_lock.h"
#include "platform/registry_values.h"
#include "safe_update/tests/support.h"

namespace tivra::safe_update {
namespace {

using namespace testing;
using backup::UtcTime;

// Shortens the wait for the state lock to 100 ms so that the test with a held lock ends quickly,
// and sets 10 s again afterwards because the setting is not the fixture's own and would carry over
// into later tests.
struct StateOps : ::testing::Test {
  void SetUp() override { backup::set_state_lock_wait(std::chrono::milliseconds(100)); }
  void TearDown() override { backup::set_state_lock_wait(std::chrono::seconds(10)); }
  TillHome home;
};

// A result here has two layers: the outer one says whether the transaction worked, the inner
// optional whether an outcome was there for this version. Asking for 0.4.9 while the record names
// 0.4.8 succeeds with an empty inner one.
TEST_F(StateOps, TheOutcomeIsTakenOnlyForItsOwnVersion) {
  backup::UpdateState s;
  s.seq = 7;
  s.outcome = backup::Outcome{"0.4.8", "start_failed", "x", true, {}};
  home.write_state(s);
  auto none = take_outcome_for_version(home.data(), "0.4.9");
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());
  EXPECT_TRUE(home.state().outcome.has_value());
  // The state is written back even when nothing was taken, so its number has moved past 7.
  EXPECT_GT(home.state().seq, 7u);

  auto taken = take_outcome_for_version(home.data(), "0.4.8");
  ASSERT_TRUE(taken);
  EXPECT_EQ((*taken)->reason, "start_failed");
  EXPECT_FALSE(home.state().outcome.has_value());
}

TEST_F(StateOps, StartsAreCountedOnlyForThePendingTarget) {
  auto nothing = count_start(home.data(), "0.4.9");
  ASSERT_TRUE(nothing);
  EXPECT_FALSE(nothing->counted);
  EXPECT_TRUE(fs::exists(home.state_file()));  // written all the same

  backup::UpdateState s;
  s.pending = pending_for("0.4.9");
  home.write_state(s);
  // Each call reads the count the one before it left in the file, so an attempt count starting at
  // 0 answers 1, 2 and 3.
  for (std::uint32_t expected : {1u, 2u, 3u}) {
    auto c = count_start(home.data(), "0.4.9");
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->counted);
    EXPECT_EQ(c->attempts, expected);
  }
  // Another version than the target neither counts nor resets what is there: the 3 stays.
  auto other = count_start(home.data(), "0.4.10");
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->counted);
  EXPECT_EQ(home.state().pending->attempts, 3u);
}

TEST_F(StateOps, ADamagedStateIsSetAsideAndReadsAsEmpty) {
  // JSON cut off after its first member, as an interrupted write could leave it.
  write_file(home.state_file(), "{\"schema\":1,");
  auto c = count_start(home.data(), "0.4.9");
  ASSERT_TRUE(c) << c.error().message();
  EXPECT_FALSE(c->counted);
  bool aside = false;
  // Only the start of the name is fixed, so the folder is searched for the prefix.
  for (const auto& e : fs::directory_iterator(home.recovery()))
    aside = aside || e.path().filename().string().starts_with("state.json.damaged-");
  EXPECT_TRUE(aside);
  auto o = take_outcome_for_version(home.data(), "0.4.9");
  ASSERT_TRUE(o);
  EXPECT_FALSE(o->has_value());
}

TEST_F(StateOps, ComingUpEndsOnlyItsOwnPendingAndThenClearsTheCheckAtLogon) {
  // The store lies below APPDATA, which the fixture's TillHome has already pointed into the test's
  // own folder.
  platform::registry::Store store(*platform::registry::default_root());
  ASSERT_TRUE(store.set_string(backup::runonce_key, backup::runonce_check_value, "tivra-recovery watch"));
  backup::UpdateState s;
  s.pending = pending_for("0.4.10");
  home.write_state(s);
  // 0.4.9 came up while 0.4.10 is pending: the pending record stays, yet the start is recorded and
  // the check at logon goes.
  ASSERT_TRUE(record_came_up(home.data(), "0.4.9"));
  EXPECT_TRUE(home.state().pending.has_value());
  ASSERT_TRUE(home.state().cameUp.has_value());
  EXPECT_EQ(home.state().cameUp->version, "0.4.9");
  EXPECT_FALSE(store.get(backup::runonce_key, backup::runonce_check_value)->has_value());

  // Writing `s` again replaces the whole file, so the cameUp record of the first call is gone and
  // only the matching pending remains to be ended.
  s.pending = pending_for("0.4.9");
  home.write_state(s);
  ASSERT_TRUE(record_came_up(home.data(), "0.4.9"));
  EXPECT_FALSE(home.state().pending.has_value());
}

TEST_F(StateOps, ALockHeldTooLongFailsComingUpAndKeepsTheCheckAtLogon) {
  platform::registry::Store store(*platform::registry::default_root());
  ASSERT_TRUE(store.set_string(backup::runonce_key, backup::runonce_check_value, "tivra-recovery watch"));
  // TillHome creates just the data folder, and the lock file needs its own folder to exist.
  fs::create_directories(home.recovery());
  // `held` lives to the end of the test, so record_came_up runs out its 100 ms without getting the
  // lock.
  auto held = platform::FileLock::try_lock(home.recovery() / "state.lock", nullptr);
  ASSERT_TRUE(held.ok());
  auto r = record_came_up(home.data(), "0.4.9");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "waiting for the update state: another program kept it locked");
  // The check at logon may go only once the start is recorded; after a failure it has to stay, or
  // nothing would look at the update at the next logon.
  EXPECT_TRUE(store.get(backup::runonce_key, backup::runonce_check_value)->has_value());
}

TEST_F(StateOps, ARevertRecordIsClearedOnlyForItsExactTime) {
  backup::UpdateState s;
  s.revert = backup::RevertRecord{"u-1", "recovery", "0.4.9", "0.4.8", UtcTime{1'740'820'500, 123'456'789}};
  home.write_state(s);
  // One nanosecond below the recorded time: the call succeeds but answers false. The exact match
  // further down also shows that the nanoseconds survive being written as JSON and read back.
  auto off = clear_revert_record(home.data(), UtcTime{1'740'820'500, 123'456'788});
  ASSERT_TRUE(off);
  EXPECT_FALSE(*off);
  EXPECT_TRUE(home.state().revert.has_value());
  auto exact = clear_revert_record(home.data(), UtcTime{1'740'820'500, 123'456'789});
  ASSERT_TRUE(exact);
  EXPECT_TRUE(*exact);
  EXPECT_FALSE(home.state().revert.has_value());
}

// Runs the decision table for a pending update seen by the running version 0.4.9, checking both
// the answer and whether the pending record is still in the file.
TEST_F(StateOps, AnUnfinishedInstallOfAnotherVersion) {
  using Kind = UnfinishedInstall::Kind;
  const UtcTime started{1'767'225'600, 0};
  const UtcTime ten_minutes_on{started.seconds + 600, 0};
  struct Case {
    const char* what;
    const char* target;
    UtcTime now;
    // When the computer last started, if known; a time after the install began means that the
    // installer can no longer be running.
    std::optional<UtcTime> boot;
    std::optional<bool> backup_matches;  // none: no backup
    Kind kind;
    bool pending_stays;
  };
  // The limit is 600 s inclusive: exactly 600 s is still recent, one nanosecond more is not. A
  // start-up at 100 s overrides it, so at 300 s the install already counts as stopped. Past the
  // limit the backup decides: equal files mean cancelled, different ones stopped, and no backup
  // leaves it open.
  const Case cases[] = {
      {"aimed at the running version", "0.4.9", ten_minutes_on, std::nullopt, true, Kind::nothing, true},
      {"600 s exactly", "0.4.10", ten_minutes_on, std::nullopt, false, Kind::recent, true},
      {"begun in the future", "0.4.10", UtcTime{started.seconds - 60, 0}, std::nullopt, false, Kind::recent, true},
      {"600 s and 1 ns, no backup", "0.4.10", UtcTime{started.seconds + 600, 1}, std::nullopt, std::nullopt,
       Kind::cannot_tell, true},
      {"within 600 s but restarted since", "0.4.10", UtcTime{started.seconds + 300, 0},
       UtcTime{started.seconds + 100, 0}, false, Kind::stopped, true},
      {"11 minutes, install differs", "0.4.10", UtcTime{started.seconds + 660, 0}, std::nullopt, false, Kind::stopped,
       true},
      {"11 minutes, install still the backup's", "0.4.10", UtcTime{started.seconds + 660, 0}, std::nullopt, true,
       Kind::cancelled, false},
  };
  for (const auto& c : cases) {
    // Clears the backup of the previous row; otherwise the row without a backup would find the one
    // written just before it.
    fs::remove_all(backup::backups_dir(home.data()));
    if (c.backup_matches) write_backup_of(home, "0.4.9", *c.backup_matches);
    backup::UpdateState s;
    s.pending = pending_for(c.target, 0, started);
    home.write_state(s);
    auto r = check_unfinished_install(home.data(), "0.4.9", c.now, c.boot);
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->kind, c.kind) << c.what;
    EXPECT_EQ(home.state().pending.has_value(), c.pending_stays) << c.what;
    // The answer carries the pending record even for a cancelled install, whose record has just
    // been removed from the file.
    if (c.kind == Kind::stopped || c.kind == Kind::cancelled) {
      EXPECT_EQ(r->pending->target, "0.4.10") << c.what;
    }
  }
}

}  // namespace
}  // namespace tivra::safe_update

namespace tivra::safe_update {
namespace {

// Another program replaced the pending update between the unlocked read and
// the transaction: nothing is removed.
TEST_F(StateOps, APendingReplacedMeanwhileIsLeftAlone) {
  // Matching backup and a start 4,400 s before the time passed in: left alone, this pending would
  // be judged cancelled and removed.
  write_backup_of(home, "0.4.9", true);
  backup::UpdateState s;
  s.pending = pending_for("0.4.10", 0, {1'767'225'600, 0});
  home.write_state(s);
  backup::UpdateState newer;
  // Begun 1,000 s before the time passed in, so its age alone would not spare it; only noticing
  // that the record changed does.
  newer.pending = pending_for("0.4.11", 0, {1'767'229'000, 0});
  bool replaced = false;
  // The hook swaps the file when the lock is first taken, which is after the unlocked read and
  // before the transaction reads. The flag keeps later lock calls from writing again.
  backup::fs::set_call_hook([&](backup::fs::Op op, const fs::path&) {
    if (op != backup::fs::Op::lock || replaced) return;
    replaced = true;
    home.write_state(newer);
  });
  auto r = check_unfinished_install(home.data(), "0.4.9", {1'767'230'000, 0}, std::nullopt);
  // Removed before the assertions: a failing ASSERT returns at once, and the hook refers to this
  // test's local variables.
  backup::fs::set_call_hook({});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->kind, UnfinishedInstall::Kind::nothing);
  EXPECT_EQ(home.state().pending->target, "0.4.11");
}

}  // namespace
}  // namespace tivra::safe_update
