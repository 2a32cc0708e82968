// The entry's decisions: which way each restore, watch and window command
// goes into the restore flow and with what context, and the refusals that
// end the program before any of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "backup/src/handover_token.h"
#include "backup/src/journal.h"
#include "backup/src/state_file.h"
#include "recovery/src/commands.h"
#include "recovery/tests/fake_platform.h"
#include "recovery/tests/recording_flow.h"
#include "recovery/tests/support.h"

namespace tivra::recovery {
namespace {

using namespace testing;
using backup::FailureReason;

// Runs a command line through the real parser and run_command, with the platform faked and the
// flow only recorded. GoogleTest builds a new fixture for each test, so the calls, the waits and
// the folder start fresh; the environment belongs to the process and does not.
class Entry : public ::testing::Test {
 protected:
  void SetUp() override {
    platform->data = home.data();
    machine.platform = platform;
    // The machine holds only the address of the flow. As `flow` is declared before `machine`, it
    // is destroyed after it.
    machine.flow = &flow;
  }
  // The token, when given, is in the environment as the guard passes it.
  int run(std::vector<std::string> args, const std::string& token = "") {
    // An empty token leaves the environment as it is; it does not remove a variable set earlier.
    if (!token.empty()) ::setenv(backup::handover_token_env, token.c_str(), 1);
    args.insert(args.begin(), "tivra-recovery");
    auto parsed = parse_arguments(args);
    EXPECT_TRUE(parsed.ok());
    // -1 marks a line that did not parse; no test expects it as an exit code.
    return parsed.ok() ? run_command(*parsed, machine) : -1;
  }
  // Expects exactly one call since the list was last cleared, so a test that runs several commands
  // clears flow.calls between them. With no call it gives an empty FlowCall, as back() on an empty
  // vector is undefined.
  FlowCall only_call() const {
    EXPECT_EQ(flow.calls.size(), 1u);
    return flow.calls.empty() ? FlowCall{} : flow.calls.back();
  }

  const std::string guard_token = std::string(32, 'a') + std::string(32, '7');
  Home home;
  std::shared_ptr<FakePlatform> platform = std::make_shared<FakePlatform>();
  RecordingFlow flow;
  Machine machine;
};

TEST_F(Entry, AFailedStartRestoresAutomaticallyOnlyWhileTheFailureStands) {
  // An answer unlike the entry's own 0, 1 and 5 shows that the flow's exit code is passed on
  // unchanged.
  flow.answer = 17;
  EXPECT_EQ(run({"restore", "--wait-pid", "42", "--reason", "start_failed", "--detail", "crashed"}), 17);
  EXPECT_EQ(only_call(), (FlowCall{"window", std::nullopt, OpenReason::User, std::nullopt, std::nullopt, false}))
      << "nothing pending and no journal: the window as the user's, the detail dropped";
  ASSERT_EQ(platform->waits.size(), 1u);
  // The wait for the calling process, here 42, is made even when the restore ends up in the
  // window, and is limited to a minute.
  EXPECT_EQ(platform->waits[0], std::make_pair(42u, std::chrono::milliseconds(60'000)));

  ASSERT_TRUE(backup::state_set_pending(home.data(), "0.4.9", "0.5.0"));
  // The token is kept inside the pending update, so the update has to be recorded first.
  ASSERT_TRUE(backup::record_handover_token(home.data(), guard_token));
  flow.calls.clear();
  EXPECT_EQ(run({"restore", "--reason", "migration_failed", "--detail", "schema 9"}, guard_token), 17);
  // The last value is false for a restore asked for on the command line and true for one that a
  // watch started.
  EXPECT_EQ(only_call(), (FlowCall{"automatic", std::nullopt, OpenReason::FailedStart, "schema 9",
                                   FailureReason::MigrationFailed, false}));
  // Reading through `pending` also relies on the update still being there: using the token removes
  // the token alone.
  EXPECT_FALSE(backup::read_state(home.data()).pending->handoverToken) << "the token serves once";
  EXPECT_EQ(std::getenv(backup::handover_token_env), nullptr) << "nothing started later inherits it";
  // With the pending update gone, the journal written next is the only thing that can make the
  // restore automatic.
  ASSERT_TRUE(backup::state_clear_pending(home.data()));

  // A restore of ours left unfinished still stands, whoever asks.
  ASSERT_TRUE(backup::write_marker(
      home.data(), backup::Marker{"0.4.9", backup::RestorePhase::AsideDone, 0, backup::utc_now(), std::nullopt}));
  flow.calls.clear();
  run({"restore", "--reason", "install_failed"});
  EXPECT_EQ(only_call().what, "automatic");
  EXPECT_EQ(only_call().reason, OpenReason::FailedInstall);
}

TEST_F(Entry, WithoutTheGuardsTokenAPendingUpdateOrADamagedJournalGoesToAPersonWithThePin) {
  struct Case {
    const char* what;
    // Run only after the data folder has been emptied, so each row builds its state from nothing.
    std::function<void()> arrange;
    std::string token;
  };
  // A failed ASSERT in here leaves only the lambda; the row that called it goes on.
  const auto pending = [&] { ASSERT_TRUE(backup::state_set_pending(home.data(), "0.4.9", "0.5.0")); };
  const auto pending_with_token = [&] {
    pending();
    ASSERT_TRUE(backup::record_handover_token(home.data(), guard_token));
  };
  // As long as the recorded token, so only its content can give it away. The row with 63 digits
  // shows that a matching beginning is not enough either.
  const std::string other_token(64, 'e');
  const Case cases[] = {
      {"a pending update, typed by hand", pending, ""},
      {"a pending update whose guard recorded no token", pending, guard_token},
      {"a pending update, another token", pending_with_token, other_token},
      {"a pending update, the token less its last digit", pending_with_token, guard_token.substr(0, 63)},
      {"a journal of one line of text",
       [&] { backup::testing::write(backup::restore_journal_path(home.data()), "not a journal"); }, ""},
      {"an empty journal", [&] { backup::testing::write(backup::restore_journal_path(home.data()), ""); }, ""},
      {"a damaged journal, even with the guard's token",
       [&] {
         // Update and token are set up as for an automatic restore, so the journal, cut off before
         // its closing brace, is what sends this row to the window.
         pending_with_token();
         backup::testing::write(backup::restore_journal_path(home.data()), "{\"version\": \"0.4.8\"");
       },
       guard_token},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(home.data());
    std::filesystem::create_directories(home.data());
    c.arrange();
    flow.calls.clear();
    run({"restore", "--reason", "start_failed", "--detail", "crashed"}, c.token);
    // The reason and the detail are kept for the person at the window, unlike when no failure
    // stands and both are dropped. The empty FailureReason marks that nothing was started
    // automatically.
    EXPECT_EQ(only_call(), (FlowCall{"window", std::nullopt, OpenReason::FailedStart, "crashed", std::nullopt, false}));
    flow.calls.clear();
    // With --yes the same state leads to the headless restore, which takes neither reason nor
    // detail.
    run({"restore", "--yes", "--reason", "start_failed"}, c.token);
    EXPECT_EQ(only_call(), (FlowCall{"headless", std::nullopt, OpenReason::User, std::nullopt, std::nullopt, false}));
  }

  // The guard's token, once used, spares nothing more.
  std::filesystem::remove_all(home.data());
  std::filesystem::create_directories(home.data());
  pending_with_token();
  // The first run uses up the recorded token. The second puts the same value in the environment
  // again, but finds nothing recorded to match it.
  run({"restore", "--reason", "start_failed"}, guard_token);
  flow.calls.clear();
  run({"restore", "--reason", "start_failed"}, guard_token);
  EXPECT_EQ(only_call().what, "window");
}

TEST_F(Entry, OtherRestoresGoToTheWindowOrRunWithoutOne) {
  struct Case {
    std::vector<std::string> args;
    FlowCall call;
  };
  // An unknown word such as "because" opens the window as the user's and keeps the detail; --yes
  // drops both.
  const Case cases[] = {
      {{"restore", "--reason", "revert", "--detail", "by hand"},
       {"window", std::nullopt, OpenReason::Revert, "by hand", std::nullopt, false}},
      {{"restore", "--reason", "because", "--detail", "d"},
       {"window", std::nullopt, OpenReason::User, "d", std::nullopt, false}},
      {{"restore", "--yes"}, {"headless", std::nullopt, OpenReason::User, std::nullopt, std::nullopt, false}},
      {{"restore", "--yes", "--reason", "start_failed", "--detail", "x"},
       {"headless", std::nullopt, OpenReason::User, std::nullopt, std::nullopt, false}},
      {{"restore", "--yes", "--reason", "other"},
       {"headless", std::nullopt, OpenReason::User, std::nullopt, std::nullopt, false}},
  };
  for (const auto& c : cases) {
    flow.calls.clear();
    run(c.args);
    EXPECT_EQ(only_call(), c.call) << c.args[2];
  }
}

TEST_F(Entry, ARevertNeverRunsWithoutThePin) {
  ASSERT_TRUE(backup::state_set_pending(home.data(), "0.4.9", "0.5.0"));
  // The refusal comes before the flow is reached, hence the empty list of calls.
  EXPECT_EQ(run({"restore", "--reason", "revert", "--yes"}), 5);
  EXPECT_TRUE(flow.calls.empty());
}

TEST_F(Entry, AWatchThatFoundAFailureStartsTheAutomaticRestoreWithItsDetail) {
  // The installed version is the one watched, so the update did go in and the failure is a first
  // start that never came. A timeout of 0 makes it due at once.
  platform->installed = "0.5.0";
  ASSERT_TRUE(backup::state_set_pending(home.data(), "0.4.9", "0.5.0"));
  run({"watch", "--version", "0.5.0", "--timeout", "0"});
  EXPECT_EQ(only_call(),
            (FlowCall{"automatic", std::nullopt, OpenReason::FailedStart, "Tivra 0.5.0 did not open within 0 seconds.",
                      FailureReason::FirstStartFailed, true}));

  platform->installed = "0.4.9";  // and no backup to compare the install folder with
  flow.calls.clear();
  run({"watch", "--version", "0.5.0"});
  EXPECT_EQ(only_call(),
            (FlowCall{"automatic", std::nullopt, OpenReason::FailedInstall,
                      "The installation of 0.5.0 stopped before it finished.", FailureReason::InstallFailed, true}));

  flow.calls.clear();
  // The pending update is to 0.5.0, so a watch for 0.6.0 has nothing to restore and ends with 0.
  EXPECT_EQ(run({"watch", "--version", "0.6.0"}), 0);
  EXPECT_TRUE(flow.calls.empty());
}

TEST_F(Entry, TheWindowsDetailIsTheErrorFilesTrimmedText) {
  const auto file = home.root() / "error.txt";
  struct Case {
    std::optional<std::string> content;
    std::optional<std::string> detail;
  };
  // Trimming covers Unicode spaces too, such as U+3000 and U+00A0. Text that is empty after it,
  // bytes that are not UTF-8 and a missing file all give no detail, yet the window still opens.
  const Case cases[] = {
      {"\n  The update could not start.\u3000\n", "The update could not start."},
      {"", std::nullopt},
      {" \t\r\n\u00a0", std::nullopt},
      {std::string("bad \xff bytes"), std::nullopt},
      {std::nullopt, std::nullopt},  // missing
  };
  for (const auto& c : cases) {
    // Takes away the previous row's file, or the last row would not be missing one. Removing a
    // file that is not there is no error.
    stdfs::remove(file);
    if (c.content) write(file, *c.content);
    flow.calls.clear();
    run({"--reason", "failed-install", "--error-file", file.string(), "--lang", "fr"});
    EXPECT_EQ(only_call(), (FlowCall{"window", Lang::Fr, OpenReason::FailedInstall, c.detail, std::nullopt, false}));
  }
}

TEST(EntryRun, RefusalsAndAMissingDataFolderEndWithOneAndTheirMessage) {
  Home home;
  auto r = run_recovery({"window", "--reason", "revert"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "tivra-recovery: unknown reason revert\n");
  const std::string log = read(home.recovery() / "recovery.log");
  // Only the end is compared, as the time before it changes with each run; the offset is fixed
  // because it is written in UTC.
  EXPECT_TRUE(log.ends_with("+00:00 unknown reason revert\n")) << log;

  // All three variables are emptied, so no place is left from which to work out the data folder.
  r = run_recovery({"status"}, {{"APPDATA", ""}, {"XDG_CONFIG_HOME", ""}, {"HOME", ""}});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "tivra-recovery: this machine's data folder cannot be found\n");

  r = run_recovery({"restore", "--reason", "revert", "--yes"});
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_EQ(r.err, "tivra-recovery: a revert always asks the PIN; --yes is refused\n");
}

}  // namespace
}  // namespace tivra::recovery
