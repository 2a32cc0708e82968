// The restore run on a fixture data folder: the whole run without a window,
// its stops before anything is touched, and a restore killed after each
// journal step that the next run finishes without a PIN.
#include "recovery/flow/restore_run.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "backup/src/fs.h"
#include "backup/src/journal.h"
#include "backup/src/layout.h"
#include "backup/src/restore.h"
#include "backup/src/state_file.h"
#include "platform/registry_values.h"
#include "recovery/flow/console_sink.h"
#include "recovery/flow/flow.h"
#include "recovery/flow/tests/flow_fixture.h"

namespace tivra::recovery {
namespace {

using namespace testing;
using backup::MarkerRead;
using backup::RestorePhase;

std::optional<std::string> runonce_restore_value() {
  platform::registry::Store runonce(*platform::registry::default_root());
  auto value = runonce.get(backup::runonce_key, backup::runonce_restore_value);
  if (!value.ok() || !value->has_value()) return std::nullopt;
  return platform::registry::utf8_from_utf16le((*value)->data);
}

// A run without a window, as `restore` runs it: its last screen and the
// step lines it wrote.
struct Headless {
  Screen end;
  std::string progress;
};
Headless run_headless(const ContextPtr& context) {
  std::ostringstream progress;
  Screen end = run_flow(context, std::nullopt, std::make_shared<ConsoleSink>(progress));
  return {std::move(end), progress.str()};
}

class RestoreRun : public ::testing::Test, public TillWithBackup {
 protected:
  void expect_restored() {
    EXPECT_EQ(live_data(till.data), backup::testing::snapshot_tree(saved.dir / "data"));
    EXPECT_EQ(backup::testing::snapshot_tree(till.webview), backup::testing::snapshot_tree(saved.dir / "webview"));
    EXPECT_EQ(backup::read_marker(till.data).kind, MarkerRead::Kind::none);
    const backup::UpdateState state = backup::read_state(till.data);
    ASSERT_TRUE(state.lastRestored);
    EXPECT_EQ(state.lastRestored->version, "0.4.8");
    EXPECT_EQ(state.lastRestored->backupCreatedAt, saved.manifest.createdAt);
  }
};

// The till's hand-over after a failed start: the guard's automatic restore
// of the pending update, run without a window.
TEST_F(RestoreRun, TheGuardsRestoreRunsWithoutAWindowAndStartsTheTill) {
  ASSERT_TRUE(backup::state_set_pending(till.data, "0.4.8", "0.4.9").ok());
  context->open_reason = OpenReason::FailedStart;
  context->failure = backup::FailureReason::StartFailed;
  context->detail = "0.4.9 started 3 times without opening";
  context->server_check = [](const std::string&) -> ServerCheck {  // applies later: no stop now
    return MinimumLater{"0.4.9", backup::UtcTime{1797206400 + 86400, 0}};
  };
  platform->running = true;
  const Headless run = run_headless(context);
  ASSERT_TRUE(is<screens::Done>(run.end)) << screen_name(run.end);
  EXPECT_EQ(run.progress, "Closing\nRestoring\nInstalling\nStarting\n");
  expect_restored();
  EXPECT_EQ(platform->calls, (std::vector<std::string>{"kill", "install Tivra_0.4.8_x64-setup.exe", "start"}));
  EXPECT_FALSE(runonce_restore_value());  // cleared with the journal

  const std::string skip = backup::testing::read(backup::skip_version_path(till.data));
  EXPECT_EQ(skip, R"({"at":"2026-12-14T01:00:00+00:00","restoredTo":"0.4.8","version":"0.4.9"})");
  const backup::UpdateState state = backup::read_state(till.data);
  ASSERT_TRUE(state.outcome);
  EXPECT_EQ(state.outcome->reason, "start_failed");
  EXPECT_EQ(state.outcome->detail, context->detail);
  EXPECT_TRUE(state.outcome->restored);
  EXPECT_FALSE(state.revert);  // only written when someone confirmed with a PIN
}

// The same pending update does not let a person's restore without a window
// go on without a PIN: anyone may record one through the backup command.
TEST_F(RestoreRun, APersonsRestoreWithoutAWindowStillNeedsThePin) {
  ASSERT_TRUE(backup::state_set_pending(till.data, "0.4.8", "0.4.9").ok());
  const Tree live_before = live_data(till.data);
  const Headless run = run_headless(context);
  EXPECT_TRUE(is<screens::NeedsSignIn>(run.end));
  EXPECT_EQ(run.progress, "");
  EXPECT_EQ(live_data(till.data), live_before);
  EXPECT_TRUE(platform->calls.empty());
}

TEST_F(RestoreRun, AConfirmedRestoreRecordsWhoRevertedAndFromWhat) {
  context->confirmed_by = "u-7";
  context->failure = backup::FailureReason::StartFailed;
  context->server_check = [](const std::string&) -> ServerCheck { return Unreachable{}; };
  ASSERT_TRUE(is<screens::Done>(run_restore(context, sink, true)));
  const backup::UpdateState state = backup::read_state(till.data);
  ASSERT_TRUE(state.revert && state.outcome);
  EXPECT_EQ(state.revert->by, "u-7");
  EXPECT_EQ(state.revert->verifier, "recovery");
  EXPECT_EQ(state.revert->from, "0.4.9");
  EXPECT_EQ(state.revert->to, "0.4.8");
  EXPECT_EQ(state.outcome->reason, "revert");  // who is known: a revert, whatever opened the window
  EXPECT_EQ(backup::read_marker(till.data).kind, MarkerRead::Kind::none);
}

// Each stop before anything is touched leaves the data, the journal and the
// till as they were.
TEST(RestoreRunStops, StopBeforeTouchingAnything) {
  struct Case {
    const char* name;
    std::function<void(TillWithBackup&)> arrange;
    std::function<bool(const Screen&)> expected;
  };
  const std::vector<Case> cases = {
      {"unsent sales", [](TillWithBackup& t) { t.unsent = 3; },
       [](const Screen& s) { return is<screens::Unsent>(s) && std::get<screens::Unsent>(s).count == 3; }},
      {"a minimum that applies now",
       [](TillWithBackup& t) {
         t.context->server_check = [](const std::string&) -> ServerCheck { return MinimumNow{"0.4.9"}; };
       },
       [](const Screen& s) { return is<screens::TooOld>(s) && std::get<screens::TooOld>(s).minimum == "0.4.9"; }},
      {"a changed backup",
       [](TillWithBackup& t) { backup::testing::write(t.saved.dir / "data" / "settings.json", "changed"); },
       [](const Screen& s) { return is<screens::Failed>(s); }},
      {"no installer", [](TillWithBackup& t) { t.drop_backup_installer(); },
       [](const Screen& s) { return is<screens::InstallerMissing>(s); }},
      {"a till that will not close",
       [](TillWithBackup& t) {
         t.platform->running = true;
         t.platform->survives_kill = true;
       },
       [](const Screen& s) { return is<screens::StillRunning>(s); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TillWithBackup t;
    c.arrange(t);
    const Tree live_before = live_data(t.till.data);
    const Screen end = run_restore(t.context, t.sink, false);
    EXPECT_TRUE(c.expected(end)) << screen_name(end);
    EXPECT_EQ(live_data(t.till.data), live_before);
    EXPECT_EQ(backup::read_marker(t.till.data).kind, MarkerRead::Kind::none);
    EXPECT_EQ(std::count(t.platform->calls.begin(), t.platform->calls.end(), "start"), 0);
  }
}

// An installer that ends well but leaves another version: the journal stays
// at "dataDone", and the next try (the till started meanwhile) stops on
// StillRunning with the resume value stored, leaving the till running.
TEST_F(RestoreRun, AnInstallThatDidNotTakeIsNeitherDoneNorForgotten) {
  platform->installs_version = "0.4.9";
  const Screen first = run_restore(context, sink, false);
  ASSERT_TRUE(is<screens::Failed>(first));
  EXPECT_EQ(std::get<screens::Failed>(first).message, "Tivra 0.4.8 did not install as the backup holds it.");
  const MarkerRead journal = backup::read_marker(till.data);
  ASSERT_EQ(journal.kind, MarkerRead::Kind::marker);
  EXPECT_EQ(journal.marker.phase, RestorePhase::DataDone);
  EXPECT_EQ(runonce_restore_value(), "\"/opt/tivra/tivra-recovery\" restore --reason install_failed");

  platform->running = true;
  EXPECT_TRUE(is<screens::StillRunning>(run_restore(context, sink, false)));
  EXPECT_TRUE(platform->running);
  EXPECT_EQ(runonce_restore_value(), "\"/opt/tivra/tivra-recovery\" restore --reason install_failed");
}

// Without the program's own path a resume value would run nothing at the
// next logon: none is stored.
TEST_F(RestoreRun, NoResumeValueWithoutTheProgramsPath) {
  platform->exe = path();
  EXPECT_FALSE(resume_command(*context));
  platform->installs_version = "0.4.9";  // stop after the data step, where the value would stay
  ASSERT_TRUE(is<screens::Failed>(run_restore(context, sink, false)));
  EXPECT_FALSE(runonce_restore_value());
}

// A restore killed right after each journal write (a real SIGKILL in a
// child process) is finished by the next run, which asks no PIN.
TEST(RestoreRunKilled, IsFinishedByTheNextRunWithoutAPin) {
  for (const RestorePhase phase : {RestorePhase::Started, RestorePhase::AsideDone, RestorePhase::DataDone}) {
    SCOPED_TRACE(backup::restore_phase_word(phase));
    TillWithBackup t;
    // The killed run is the guard's automatic restore of a pending update.
    ASSERT_TRUE(backup::state_set_pending(t.till.data, "0.4.8", "0.4.9").ok());
    t.context->failure = backup::FailureReason::StartFailed;
    const auto journal = backup::restore_journal_path(t.till.data);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const std::string wanted = std::string("\"phase\": \"") + backup::restore_phase_word(phase) + "\"";
      backup::fs::set_call_hook([&](backup::fs::Op op, const stdfs::path& p) {
        if (op != backup::fs::Op::sync || p != journal.parent_path()) return;
        std::ifstream in(journal);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        if (text.find(wanted) != std::string::npos) ::raise(SIGKILL);
      });
      (void)run_flow(t.context, std::nullopt, t.sink);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(backup::read_marker(t.till.data).marker.phase, phase);

    // The next run: a person's, with no PIN store at all, so it could only
    // go on because the journal says a restore is unfinished.
    auto next = make_context(t.platform);
    const Headless run = run_headless(next);
    ASSERT_TRUE(is<screens::Done>(run.end)) << screen_name(run.end);
    EXPECT_EQ(run.progress, "Closing\nRestoring\nInstalling\nStarting\n");
    EXPECT_EQ(live_data(t.till.data), backup::testing::snapshot_tree(t.saved.dir / "data"));
    EXPECT_EQ(backup::read_marker(t.till.data).kind, MarkerRead::Kind::none);
    const backup::UpdateState state = backup::read_state(t.till.data);
    ASSERT_TRUE(state.outcome);
    EXPECT_EQ(state.outcome->reason, "revert");
  }
}

// A run stopped between clearing the journal and writing the outcome: the
// data and the program are back, the update still pending, no till running.
// The next run writes the outcome and starts the till; nothing is put back
// again.
TEST_F(RestoreRun, ARunStoppedBeforeItsOutcomeIsFinishedByTheNext) {
  ASSERT_TRUE(backup::state_set_pending(till.data, "0.4.8", "0.4.9").ok());
  ASSERT_TRUE(backup::restore_backup(till.data, saved, till.webview, std::nullopt).ok());
  ASSERT_TRUE(backup::update_state(till.data, [&](backup::UpdateState& s) {
    s.lastRestored = backup::LastRestored{"0.4.8", saved.manifest.createdAt};
  }));
  ASSERT_TRUE(backup::clear_restore_marker(till.data).ok());
  platform->installed = "0.4.8";
  context->failure = backup::FailureReason::InstallFailed;
  context->detail = "The installation of 0.4.9 over 0.4.8 stopped before it finished.";

  const Headless run = run_headless(context);
  ASSERT_TRUE(is<screens::Done>(run.end)) << screen_name(run.end);
  EXPECT_EQ(platform->calls, (std::vector<std::string>{"start"}));
  const backup::UpdateState state = backup::read_state(till.data);
  EXPECT_FALSE(state.pending);
  ASSERT_TRUE(state.outcome);
  EXPECT_EQ(state.outcome->version, "0.4.8");
  EXPECT_EQ(state.outcome->reason, "install_failed");
  EXPECT_TRUE(state.outcome->restored);

  // Once ended, the same state is only already installed: nothing more to do.
  platform->calls.clear();
  EXPECT_TRUE(is<screens::AlreadyInstalled>(run_headless(context).end));
  EXPECT_TRUE(platform->calls.empty());
}

// The data already back and the installation matching (the installer had
// finished before the process was cut): no closing, straight to the records.
TEST_F(RestoreRun, AFinishedDataStepWithAMatchingInstallGoesStraightToTheRecords) {
  ASSERT_TRUE(backup::restore_backup(till.data, saved, till.webview, std::string("u-7")).ok());
  platform->installed = "0.4.8";
  platform->running = true;
  const Headless run = run_headless(context);
  ASSERT_TRUE(is<screens::Done>(run.end)) << screen_name(run.end);
  EXPECT_EQ(run.progress, "Starting\n");
  EXPECT_TRUE(platform->calls.empty());  // the till kept running; nothing was installed
  const backup::UpdateState state = backup::read_state(till.data);
  ASSERT_TRUE(state.revert);
  EXPECT_EQ(state.revert->by, "u-7");  // the user the journal recorded
}

}  // namespace
}  // namespace tivra::recovery
