// The exit code of a restore run by the built program, one case per screen
// the run ends on, and the diagnostic form on standard error for a run that
// ends on a screen it should not.
#include <gtest/gtest.h>

#include "backup/src/handover_token.h"
#include "backup/src/journal.h"
#include "backup/src/layout.h"
#include "backup/src/listing.h"
#include "backup/src/state_file.h"
#include "backup/src/writer.h"
#include "net/tests/update_server.h"
#include "platform/file_lock.h"
#include "recovery/flow/restore_lock.h"
#include "recovery/tests/sqlite_fixture.h"
#include "recovery/tests/support.h"

namespace tivra::recovery {
namespace {

using namespace testing;
using safe_update::testing::UpdateServer;

backup::fs::SysError plenty(const stdfs::path&, std::uint64_t& free) {
  free = std::uint64_t{1} << 40;
  return {};
}

// A till with 0.4.9 installed in its own home.
void install_till(const Home& home) {
  write(home.data() / "settings.json", "{\"size\": 100}");
  write(home.install() / "tivra", "#!/bin/sh\n");
  stdfs::permissions(home.install() / "tivra", stdfs::perms::owner_all);
  home.set_uninstall_value("InstallLocation", home.install().string());
  home.set_installed_version("0.4.9");
}

// A backup of 0.4.8 whose installer does nothing, so a restore leaves the
// installed version as it found it.
void save_0_4_8(const Home& home, bool with_installer = true) {
  std::optional<backup::InstallerSourceFile> installer;
  if (with_installer) {
    const auto setup = home.root() / "setup" / "Tivra_0.4.8_x64-setup.exe";
    write(setup, "#!/bin/sh\nexit 0\n");
    stdfs::permissions(setup, stdfs::perms::owner_all);
    installer = backup::InstallerSourceFile{setup, backup::InstallerSource::Cache};
  }
  backup::BackupRequest r{home.data(), "0.4.8", plenty, backup::BackupReason::Installer, "https://r"};
  auto written = backup::write_backup(r, backup::BackupSources{std::nullopt, std::nullopt, std::nullopt, installer});
  ASSERT_TRUE(written) << written.error().message();
}

// An update still pending, as the backup command records it.
void pending_update(const Home& home) { ASSERT_TRUE(backup::state_set_pending(home.data(), "0.4.8", "0.4.9")); }

// The start-up guard's hand-over: its token recorded with the pending update
// and given to the run in the environment.
const std::string guard_token(64, 'c');
void handed_over(const Home& home) {
  pending_update(home);
  ASSERT_TRUE(backup::record_handover_token(home.data(), guard_token));
}

TEST(RestoreExit, EachEndingScreenGivesItsCode) {
  struct Case {
    const char* ends_on;
    std::function<void(const Home&, std::optional<platform::FileLock>& held)> arrange;
    std::vector<std::string> args;
    int code;
    std::map<std::string, std::string> env = {};
    // What a run without a window says on standard error when its code
    // alone says too little.
    std::string says = {};
  };
  // A server whose lowest accepted version is above the backup's.
  UpdateServer server;
  server.route("/health", {.extra_headers = "x-tivra-till-update: minimum=0.5.0;from=2020-01-01T00:00:00Z\r\n"});
  const std::vector<std::string> yes = {"restore", "--yes"};
  const std::vector<std::string> automatic = {"restore", "--reason", "start_failed"};
  const std::map<std::string, std::string> with_token = {{backup::handover_token_env, guard_token}};
  const Case cases[] = {
      {"NoBackup",
       [](const Home&, auto&) {},
       yes,
       3,
       {},
       "tivra-recovery: there is no backup to restore on this till\n"},
      {"Failed (a backup whose manifest is damaged is not taken for none)",
       [](const Home& home, auto&) {
         save_0_4_8(home);
         write(home.data() / "backups" / "0.4.8" / "manifest.json", "{\"version\": ");
       },
       yes,
       1,
       {},
       "/backups/0.4.8/manifest.json cannot be read: "},
      {"NeedsSignIn (no recovery verifier, no PIN asked)", [](const Home& home, auto&) { save_0_4_8(home); }, yes, 5},
      {"Done (an unfinished restore needs no PIN)",
       [](const Home& home, auto&) {
         save_0_4_8(home);
         home.set_installed_version("0.4.8");
         ASSERT_TRUE(backup::write_marker(
             home.data(), backup::Marker{"0.4.8", backup::RestorePhase::Started, 0, backup::utc_now(), std::nullopt}));
       },
       yes, 0},
      // A journal is only ever replaced whole, so a damaged one is no restore
      // of ours to finish: the PIN is asked before anything is put back.
      {"NeedsSignIn (a journal of one line of text)",
       [](const Home& home, auto&) {
         save_0_4_8(home);
         home.set_installed_version("0.4.8");
         write(backup::restore_journal_path(home.data()), "restore in progress");
       },
       yes, 5},
      {"NeedsSignIn (the guard's restore typed by hand during a pending update)",
       [](const Home& home, auto&) {
         save_0_4_8(home);
         home.set_installed_version("0.4.8");
         handed_over(home);
       },
       {"restore", "--yes", "--reason", "start_failed"},
       5},
      {"AlreadyInstalled",
       [](const Home& home, auto&) {
         save_0_4_8(home);
         home.set_installed_version("0.4.8");
         auto b = backup::list_backups(home.data());
         ASSERT_TRUE(b && *b);
         const backup::LastRestored last{"0.4.8", (*b)->manifest.createdAt};
         ASSERT_TRUE(backup::update_state(home.data(), [&](backup::UpdateState& s) { s.lastRestored = last; }));
       },
       yes,
       0,
       {},
       "tivra-recovery: Tivra 0.4.8 is already installed with its data put back; nothing was restored\n"},
      {"Done (the guard's automatic restore)",
       [](const Home& home, auto&) {
         save_0_4_8(home);
         home.set_installed_version("0.4.8");
         handed_over(home);
       },
       automatic, 0, with_token},
      {"InstallerMissing",
       [](const Home& home, auto&) {
         save_0_4_8(home, false);
         handed_over(home);
       },
       automatic, 6, with_token,
       "tivra-recovery: the installer of Tivra 0.4.8 is missing or damaged on this till; nothing was restored\n"},
      {"Unsent (the sales could not be exported first)",
       [](const Home& home, auto&) {
         Database db(home.data() / "tivra-offline.db");
         db.exec(outbox_schema);
         db.exec("INSERT INTO outbox (client_request_id, status) VALUES ('s1', 'pending')");
         db.close();
         save_0_4_8(home);
         handed_over(home);
         stdfs::remove_all(home.documents());
         write(home.documents(), "a file where the Documents folder should be");
       },
       automatic, 2, with_token},
      {"TooOld",
       [](const Home& home, auto&) {
         save_0_4_8(home);
         handed_over(home);
       },
       automatic,
       4,
       {{"TIVRA_API_URL", server.base()}, {backup::handover_token_env, guard_token}}},
      {"RestoreRunning",
       [](const Home& home, auto& held) {
         save_0_4_8(home);
         held = take_restore_lock(home.data());
         ASSERT_TRUE(held);
       },
       yes, 23},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ends_on);
    Home home;
    install_till(home);
    std::optional<platform::FileLock> held;
    c.arrange(home, held);
    const RunResult r = run_recovery(c.args, c.env);
    EXPECT_EQ(r.exit_code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

TEST(RestoreExit, AFailedRunWritesItsScreenAndEndsWith1) {
  Home home;
  install_till(home);
  save_0_4_8(home);
  handed_over(home);
  auto b = backup::list_backups(home.data());
  ASSERT_TRUE(b && *b);
  write(home.data() / "backups" / "0.4.8" / "data" / "settings.json", "{\"size\": 1}");
  const RunResult r =
      run_recovery({"restore", "--reason", "start_failed"}, {{backup::handover_token_env, guard_token}});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("Failed { backup: Some(BackupSummary { version: \"0.4.8\", saved_at: "), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("message: \"the backup of 0.4.8 is damaged: "), std::string::npos) << r.err;
  EXPECT_EQ(read(home.data() / "settings.json"), "{\"size\": 100}") << "nothing was touched";
}

// The run stopped after the journal was cleared and before the outcome was
// written: the update is still pending, the data and the program are back,
// and no till runs. The guard's next hand-over ends it as that run would
// have: the outcome written and the update no longer pending (the till's
// start is the flow's, seen in its own tests: a till started here would end
// with the run's process namespace).
TEST(RestoreExit, ARestoreStoppedBeforeItsOutcomeIsFinishedByTheNextRun) {
  Home home;
  install_till(home);
  save_0_4_8(home);
  home.set_installed_version("0.4.8");
  handed_over(home);
  auto b = backup::list_backups(home.data());
  ASSERT_TRUE(b && *b);
  const backup::LastRestored last{"0.4.8", (*b)->manifest.createdAt};
  ASSERT_TRUE(backup::update_state(home.data(), [&](backup::UpdateState& s) { s.lastRestored = last; }));

  const RunResult r = run_recovery({"restore", "--reason", "install_failed", "--detail", "stopped"},
                                   {{backup::handover_token_env, guard_token}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const backup::UpdateState state = backup::read_state(home.data());
  EXPECT_FALSE(state.pending);
  ASSERT_TRUE(state.outcome);
  EXPECT_EQ(state.outcome->version, "0.4.8");
  EXPECT_EQ(state.outcome->reason, "install_failed");
  EXPECT_TRUE(state.outcome->restored);
}

// A damaged update state is named on standard error and set aside as every
// transaction sets it aside, so the next reader starts from a sound file.
TEST(RestoreExit, ADamagedUpdateStateIsNamedAndSetAside) {
  Home home;
  install_till(home);
  save_0_4_8(home);
  write(backup::state_file_path(home.data()), "{\"pending\": 7}");
  const RunResult r = run_recovery({"restore", "--yes"});
  EXPECT_EQ(r.exit_code, 5) << r.err;
  EXPECT_NE(
      r.err.find("tivra-recovery: the update state " + backup::state_file_path(home.data()).string() + " is damaged ("),
      std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("); it is set aside\n"), std::string::npos) << r.err;
  bool aside = false;
  for (const auto& entry : stdfs::directory_iterator(home.recovery()))
    aside = aside || entry.path().filename().string().starts_with("state.json.damaged-");
  EXPECT_TRUE(aside);
  EXPECT_EQ(backup::damaged_state_reason(home.data()), std::nullopt);
}

}  // namespace
}  // namespace tivra::recovery
