// The flow's screens: the first screen of a run on disk state alone, the PIN
// entry at the window through to a restore, and restore.lock keeping a
// second run out.
#include "recovery/flow/flow.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "backup/src/journal.h"
#include "backup/src/layout.h"
#include "backup/src/state_file.h"
#include "recovery/flow/restore_lock.h"
#include "recovery/flow/skip_version.h"
#include "recovery/flow/tests/flow_fixture.h"

namespace tivra::recovery {
namespace {

using namespace testing;

// Each test gets its own till, backup and context from TillWithBackup. Actions go through
// handle_action with the recording sink, as they would from the window.
class Flow : public ::testing::Test, public TillWithBackup {
 protected:
  void give_verifier() {
    // Dated one minute back, so the record is not newer than the moment it is checked.
    context->pin_store = verifier_with(dir / "credentials", "u-7", "4321", offline_unlock_now() - 60'000);
  }
  // Milliseconds of the real system clock, not of the fixed clock the fixture gives the backup
  // library.
  static std::int64_t offline_unlock_now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  void act(Action::Kind kind, std::uint8_t payload = 0) { handle_action(context, Action{kind, payload}, sink); }
  // Names the backup by version and creation time, the pair that identifies it in the update
  // state.
  void record_last_restored() {
    ASSERT_TRUE(backup::update_state(till.data, [&](backup::UpdateState& s) {
                  s.lastRestored = backup::LastRestored{"0.4.8", saved.manifest.createdAt};
                }).ok());
  }
};

TEST_F(Flow, TheFirstScreenComesFromTheDiskAlone) {
  EXPECT_TRUE(is<screens::NeedsSignIn>(first_screen(*context)));  // no verifier to ask
  give_verifier();
  context->open_reason = OpenReason::FailedStart;
  context->detail = "0.4.9 started 3 times without opening";
  const Screen ready = first_screen(*context);
  ASSERT_TRUE(is<screens::Ready>(ready));
  const auto& r = std::get<screens::Ready>(ready);
  EXPECT_EQ(r.reason, OpenReason::FailedStart);
  EXPECT_EQ(r.detail, context->detail);
  EXPECT_EQ(r.backup.version, "0.4.8");
  EXPECT_EQ(r.backup.current_version, "0.4.9");
  EXPECT_TRUE(r.backup.installer_on_disk);
  EXPECT_EQ(context->current_screen(), ready);  // published

  // The backup's version installed and this backup recorded as put back.
  platform->installed = "0.4.8";
  // The matching version alone does not prove that this backup was put back; the data could still
  // be newer.
  EXPECT_TRUE(is<screens::Ready>(first_screen(*context)));
  record_last_restored();
  EXPECT_TRUE(is<screens::AlreadyInstalled>(first_screen(*context)));
  // The journal is added on top of a matching version and record, so it alone must change the
  // answer.
  ASSERT_TRUE(
      backup::write_marker(
          till.data, backup::Marker{"0.4.8", backup::RestorePhase::DataDone, backup::read_state(till.data).seq, {}, {}})
          .ok());
  EXPECT_FALSE(is<screens::AlreadyInstalled>(first_screen(*context)));  // a half-way restore never is
}

TEST_F(Flow, TheSkipRecordCountsOnlyFromTheBackupsTimeOn) {
  platform->installed = "0.4.8";
  backup::UtcTime at = saved.manifest.createdAt;
  // One second before the backup was made, the record can only speak of an earlier restore. The
  // second record, at exactly the backup's time, counts.
  at.seconds -= 1;
  ASSERT_TRUE(write_skip_version(till.data, "0.4.8", "0.4.9", at));
  EXPECT_FALSE(is<screens::AlreadyInstalled>(first_screen(*context)));
  ASSERT_TRUE(write_skip_version(till.data, "0.4.8", "0.4.9", saved.manifest.createdAt));
  EXPECT_TRUE(is<screens::AlreadyInstalled>(first_screen(*context)));
}

TEST_F(Flow, AChangedBackupFailsWithTheVerificationError) {
  // The file is changed inside the backup and not in the live data, so its content no longer fits
  // the manifest.
  backup::testing::write(saved.dir / "data" / "settings.json", "changed");
  const Screen s = first_screen(*context);
  ASSERT_TRUE(is<screens::Failed>(s));
  EXPECT_NE(std::get<screens::Failed>(s).message.find("has changed since it was saved"), std::string::npos);
  // A second till of its own: an absent backup must give NoBackup with the opening reason, not
  // Failed.
  TillWithBackup empty_store;
  stdfs::remove_all(backup::backups_dir(empty_store.till.data));
  empty_store.context->open_reason = OpenReason::Revert;
  EXPECT_EQ(first_screen(*empty_store.context), Screen(screens::NoBackup{OpenReason::Revert}));
}

TEST_F(Flow, ThePinIsTypedAtTheWindowAndTheRestoreFollows) {
  give_verifier();
  (void)first_screen(*context);
  act(Action::Kind::Restore);
  // Reads the PIN field afresh at each call and works only while a Confirm screen with a PIN is
  // current.
  auto pin_of = [&] { return *std::get<screens::Confirm>(context->current_screen()).pin; };
  EXPECT_EQ(pin_of(), (PinField{4, 0, std::nullopt, false}));

  for (std::uint8_t d : {4, 3, 2}) act(Action::Kind::Digit, d);
  // The number of published screens is the measure here: an ignored action must publish nothing.
  const std::size_t published = sink->screens().size();
  act(Action::Kind::RestoreNow);  // three of four digits: nothing happens
  EXPECT_EQ(sink->screens().size(), published);
  act(Action::Kind::Digit, 10);  // no digit
  EXPECT_EQ(sink->screens().size(), published);
  act(Action::Kind::Digit, 1);
  act(Action::Kind::Digit, 9);  // a fifth digit is not stored
  EXPECT_EQ(pin_of().filled, 4);
  EXPECT_EQ(context->typed_pin, "4321");
  // Takes off the last digit and types it again, so the PIN sent is still 4321.
  act(Action::Kind::Backspace);
  act(Action::Kind::Digit, 1);

  act(Action::Kind::RestoreNow);
  EXPECT_TRUE(pin_of().checking);
  // The restore ends on another thread, so the test waits for its last screen before it looks at
  // the data.
  const Screen end = sink->wait_for([](const Screen& s) { return is<screens::Done>(s); });
  EXPECT_EQ(std::get<screens::Done>(end).backup.version, "0.4.8");
  EXPECT_EQ(context->confirmed_user(), "u-7");
  // Comparing whole trees shows both that settings.json has its old content and that
  // new-in-0.4.9.txt is gone.
  EXPECT_EQ(live_data(till.data), backup::testing::snapshot_tree(saved.dir / "data"));
}

TEST_F(Flow, AWrongPinComesBackAndTheNextDigitClearsTheError) {
  give_verifier();
  (void)first_screen(*context);
  act(Action::Kind::Restore);
  for (int i = 0; i < 4; ++i) act(Action::Kind::Digit, 1);
  act(Action::Kind::RestoreNow);
  // Confirm is also published while digits are typed, so the wait looks for the one that carries
  // an error.
  const Screen wrong = sink->wait_for(
      [](const Screen& s) { return is<screens::Confirm>(s) && std::get<screens::Confirm>(s).pin->error.has_value(); });
  // After one wrong PIN, four more attempts remain before a wait.
  EXPECT_EQ(std::get<screens::Confirm>(wrong).pin->error, std::optional<PinError>(PinWrong{4}));
  act(Action::Kind::Digit, 4);
  // One digit filled and no error: the four wrong digits were dropped and the entry began anew.
  EXPECT_EQ(*std::get<screens::Confirm>(context->current_screen()).pin, (PinField{4, 1, std::nullopt, false}));
  EXPECT_EQ(live_data(till.data).count("new-in-0.4.9.txt"), 1u);  // nothing was restored
}

TEST_F(Flow, TryAgainOnUnsentSalesAsksThePinFirst) {
  give_verifier();
  unsent = 2;
  // Published directly, so the test starts on Unsent without a run leading there. No user is
  // confirmed yet, which is why TryAgain has to ask.
  publish_screen(*context, screens::Unsent{*newest_backup_summary(*context), 2, std::nullopt});
  act(Action::Kind::TryAgain);
  const Screen s = context->current_screen();
  ASSERT_TRUE(is<screens::Confirm>(s));
  EXPECT_EQ(std::get<screens::Confirm>(s).pin, (PinField{4, 0, std::nullopt, false}));
}

TEST_F(Flow, ASecondRunCannotRestoreWhileTheFirstHoldsTheLock) {
  give_verifier();
  // Stands for a PIN already accepted, so start_restore can be called without the window.
  context->confirmed_by = "u-7";
  // Longer than a process id, so the comparison below fails if taking the lock leaves any old text
  // behind.
  backup::testing::write(restore_lock_path(till.data), "older content of another run");
  {
    auto held = take_restore_lock(till.data);
    ASSERT_TRUE(held);
    EXPECT_EQ(backup::testing::read(restore_lock_path(till.data)), std::to_string(::getpid()));
    // The lock keeps out a second taker even within one process, which lets a single test play
    // both runs.
    EXPECT_FALSE(take_restore_lock(till.data));
    EXPECT_TRUE(is<screens::RestoreRunning>(start_restore(context, sink)));
    // The file that came after the backup is still there, so the refused run changed nothing.
    EXPECT_EQ(live_data(till.data).count("new-in-0.4.9.txt"), 1u);
  }
  // The block above has ended and released `held`; the same call now runs through to Done.
  EXPECT_TRUE(is<screens::Done>(start_restore(context, sink)));
  EXPECT_TRUE(take_restore_lock(till.data));  // released when the run ended
}

}  // namespace
}  // namespace tivra::recovery
