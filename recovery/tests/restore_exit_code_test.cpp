// The exit code of a restore run by the built program, one case per screen
// the run ends on, and the diagnostic form on standard error for a run that
// ends on a screen it should not.
#include <gtest/gtest.h>

#include "backup/src/journal.h"
#include "backup/src/layout.h"
#include "backup/src/listing.h"
#include "backup/src/state_file.h"
#include "backup/src/writer.h"
#include "platform/file_lock.h"
#include "recovery/flow/restore_lock.h"
#include "recovery/tests/sqlite_fixture.h"
#include "recovery/tests/support.h"
#include "safe_update/tests/update_server.h"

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

// The guard's own restore: an update still pending.
void pending_update(const Home& home) { ASSERT_TRUE(backup::state_set_pending(home.data(), "0.4.8", "0.4.9")); }

TEST(RestoreExit, EachEndingScreenGivesItsCode) {
  struct Case {
    const char* ends_on;
    std::function<void(const Home&, std::optional<platform::FileLock>& held)> arrange;
    std::vector<std::string> args;
    int code;
    std::map<std::string, std::string> env = {};
  };
  // A server whose lowest accepted version is above the backup's.
  UpdateServer server;
  server.route("/health", {.extra_headers = "x-tivra-till-update: minimum=0.5.0;from=2020-01-01T00:00:00Z\r\n"});
  const std::vector<std::string> yes = {"restore", "--yes"};
  const std::vector<std::string> automatic = {"restore", "--reason", "start_failed"};
  const Case cases[] = {
      {"NoBackup", [](const Home&, auto&) {}, yes, 3},
      {"NeedsSignIn (no recovery verifier, no PIN asked)", [](const Home& home, auto&) { save_0_4_8(home); }, yes, 5},
      {"Done (an unfinished restore needs no PIN)",
       [](const Home& home, auto&) {
         save_0_4_8(home);
         home.set_installed_version("0.4.8");
         ASSERT_TRUE(backup::write_marker(
             home.data(), backup::Marker{"0.4.8", backup::RestorePhase::Started, 0, backup::utc_now(), std::nullopt}));
       },
       yes, 0},
      {"AlreadyInstalled",
       [](const Home& home, auto&) {
         save_0_4_8(home);
         home.set_installed_version("0.4.8");
         auto b = backup::list_backups(home.data());
         ASSERT_TRUE(b && *b);
         const backup::LastRestored last{"0.4.8", (*b)->manifest.createdAt};
         ASSERT_TRUE(backup::update_state(home.data(), [&](backup::UpdateState& s) { s.lastRestored = last; }));
       },
       yes, 0},
      {"Done (the guard's automatic restore)",
       [](const Home& home, auto&) {
         save_0_4_8(home);
         home.set_installed_version("0.4.8");
         pending_update(home);
       },
       automatic, 0},
      {"InstallerMissing",
       [](const Home& home, auto&) {
         save_0_4_8(home, false);
         pending_update(home);
       },
       automatic, 6},
      {"Unsent (the sales could not be exported first)",
       [](const Home& home, auto&) {
         Database db(home.data() / "tivra-offline.db");
         db.exec(outbox_schema);
         db.exec("INSERT INTO outbox (client_request_id, status) VALUES ('s1', 'pending')");
         db.close();
         save_0_4_8(home);
         pending_update(home);
         stdfs::remove_all(home.documents());
         write(home.documents(), "a file where the Documents folder should be");
       },
       automatic, 2},
      {"TooOld",
       [](const Home& home, auto&) {
         save_0_4_8(home);
         pending_update(home);
       },
       automatic,
       4,
       {{"TIVRA_API_URL", server.base()}}},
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
  }
}

TEST(RestoreExit, AFailedRunWritesItsScreenAndEndsWith1) {
  Home home;
  install_till(home);
  save_0_4_8(home);
  pending_update(home);
  auto b = backup::list_backups(home.data());
  ASSERT_TRUE(b && *b);
  write(home.data() / "backups" / "0.4.8" / "data" / "settings.json", "{\"size\": 1}");
  const RunResult r = run_recovery({"restore", "--reason", "start_failed"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("Failed { backup: Some(BackupSummary { version: \"0.4.8\", saved_at: "), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("message: \"the backup of 0.4.8 is damaged: "), std::string::npos) << r.err;
  EXPECT_EQ(read(home.data() / "settings.json"), "{\"size\": 100}") << "nothing was touched";
}

}  // namespace
}  // namespace tivra::recovery
