// The backup command as the installer runs it: real runs of the built
// program on a fixture till (the report as the last line of standard
// output, each exit code, what it leaves on disk), and in-process runs for
// the outcomes a real machine cannot be made to give (a full disk, a till
// that will not end, a failing write).
#include <cerrno>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backup/src/fs.h"
#include "backup/src/journal.h"
#include "backup/src/layout.h"
#include "backup/src/listing.h"
#include "backup/src/state_file.h"
#include "platform/file_lock.h"
#include "recovery/src/backup_command.h"
#include "recovery/tests/fake_platform.h"
#include "recovery/tests/support.h"

namespace tivra::recovery {
namespace {

using namespace testing;
using nlohmann::json;

// Runs the built program against a till laid out on disk. gtest builds a new fixture, and with it
// a new Home, for each test, so a test may change files and registry as it likes and SetUp lays
// down the starting state again.
class BackupCommandRun : public ::testing::Test {
 protected:
  // A till with 0.4.9 installed whose own installer is already cached and signed, so a backup
  // finds it there; a test that needs it gone deletes it.
  void SetUp() override {
    write(home.data() / "tivra-offline.db", "database bytes");
    write(home.data() / "settings.json", "{}");
    write(home.install() / "tivra", "program 0.4.9");
    home.set_installed_version("0.4.9");
    write(backup::installer_cache_path(home.data(), "0.4.9"), "installer 0.4.9");
    sign_as_maker(home.root(), backup::installer_cache_path(home.data(), "0.4.9"));
  }

  RunResult backup(std::vector<std::string> options, const std::map<std::string, std::string>& env = {}) {
    options.insert(options.begin(), "backup");
    return run_recovery(options, env);
  }

  // The report is the last line, one compact object with its keys in order.
  static json report_of(const RunResult& r) {
    const auto lines = r.out_lines();
    EXPECT_FALSE(lines.empty()) << r.err;
    // A fatal assertion needs a void function, so the check above only records the failure;
    // returning here keeps back() off an empty vector.
    if (lines.empty()) return json();
    json report = json::parse(lines.back());
    std::vector<std::string> keys;
    // Parsed a second time because json sorts its members by name, which would hide the order the
    // report was written in.
    const auto ordered = nlohmann::ordered_json::parse(lines.back());
    for (const auto& [k, v] : ordered.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"result", "reason", "oldVersion", "newVersion", "at", "durationMs",
                                              "exitCode", "installer", "backupBytes"}));
    EXPECT_EQ(report["exitCode"], r.exit_code);
    return report;
  }

  // Bare file names as a set, so comparisons do not depend on the order in which the directory is
  // listed.
  std::set<std::string> cached_files() const {
    std::set<std::string> names;
    for (const auto& e : stdfs::directory_iterator(backup::installers_dir(home.data())))
      names.insert(e.path().filename().string());
    return names;
  }

  stdfs::path root_installer() const { return home.root() / "Tivra_0.5.0_x64-setup.exe"; }

  Home home;
};

TEST_F(BackupCommandRun, SavesTheInstalledVersionAndRecordsTheUpdateAsPending) {
  write(root_installer(), "installer 0.5.0");
  sign_as_maker(home.root(), root_installer());
  auto r = backup({"--old-version", "0.4.9", "--new-version", "0.5.0", "--install-dir", home.install().string(),
                   "--this-installer", root_installer().string(), "--reason", "app-update"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const json report = report_of(r);
  EXPECT_EQ(report["result"], "backed-up");
  EXPECT_EQ(report["reason"], "0.4.9 saved");
  EXPECT_EQ(report["oldVersion"], "0.4.9");
  EXPECT_EQ(report["newVersion"], "0.5.0");
  // This is about the old version's installer, which SetUp put in the cache, not about the new one
  // being run.
  EXPECT_EQ(report["installer"], "cache");

  auto saved = backup::list_backups(home.data());
  ASSERT_TRUE(saved && *saved);
  EXPECT_EQ((*saved)->manifest.version, "0.4.9");
  EXPECT_EQ((*saved)->manifest.reason, backup::BackupReason::AppUpdate);
  // Summed from the manifest, so the figure reported is held against the files listed rather than
  // a fixed number.
  std::uint64_t bytes = 0;
  for (const auto& f : (*saved)->manifest.files) bytes += f.size;
  EXPECT_EQ(report["backupBytes"], bytes);
  EXPECT_TRUE(backup::verify_backup(**saved).ok());

  const auto state = backup::read_state(home.data());
  ASSERT_TRUE(state.pending);
  EXPECT_EQ(state.pending->from, "0.4.9");
  EXPECT_EQ(state.pending->target, "0.5.0");
  ASSERT_TRUE(state.lastBackup);
  EXPECT_EQ(state.lastBackup->result, "backed-up");

  // The cache now holds the new version's installer alone, with the
  // signature it is trusted by.
  EXPECT_EQ(cached_files(), (std::set<std::string>{"Tivra_0.5.0_x64-setup.exe", "Tivra_0.5.0_x64-setup.exe.minisig"}));
  EXPECT_EQ(read(backup::installer_cache_path(home.data(), "0.5.0")), "installer 0.5.0");
  EXPECT_EQ(read(backup::cached_signature_path(backup::installer_cache_path(home.data(), "0.5.0"))),
            read(backup::cached_signature_path(root_installer())));
}

// The cache already holds the new installer with its signature, and the copy being run has none.
// Caching that copy must not drop the signature, so both names are expected at the end.
TEST_F(BackupCommandRun, TheSignatureADownloadStoredStaysBesideTheCachedInstaller) {
  const auto downloaded = backup::installer_cache_path(home.data(), "0.5.0");
  write(downloaded, "installer 0.5.0");
  sign_as_maker(home.root(), downloaded);
  write(root_installer(), "installer 0.5.0");  // the same installer, run without its signature beside it
  auto r = backup({"--new-version", "0.5.0", "--this-installer", root_installer().string()});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(cached_files(), (std::set<std::string>{"Tivra_0.5.0_x64-setup.exe", "Tivra_0.5.0_x64-setup.exe.minisig"}));
}

TEST_F(BackupCommandRun, WithoutANewVersionRecordsNoPendingUpdate) {
  // A reason the command does not know is accepted and recorded as Installer, checked below in the
  // manifest.
  auto r = backup({"--reason", "something-else"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(report_of(r)["result"], "backed-up");
  EXPECT_FALSE(backup::read_state(home.data()).pending);
  auto saved = backup::list_backups(home.data());
  ASSERT_TRUE(saved && *saved);
  EXPECT_EQ((*saved)->manifest.reason, backup::BackupReason::Installer);
}

// Each case ends before a backup is written, yet leaves its reason as lastBackup in the state. The
// exit code tells refusals (1) from skips (0): 1.x has a part that is no number, while 0.4 parses
// and is older than 0.4.9, being a leading part of it. The restore variable gives a skip even with
// the value 0.
TEST_F(BackupCommandRun, SkipsAndRefusesWithTheReportsTextAndCode) {
  struct Case {
    std::vector<std::string> options;
    std::map<std::string, std::string> env;
    const char* result;
    const char* reason;
    int code;
  };
  const Case cases[] = {
      {{"--new-version", "0.5.0"},
       {{"TIVRA_RECOVERY_RESTORE", "0"}},
       "skipped",
       "a restore is running this installer",
       0},
      {{"--old-version", "0.4.8"}, {}, "refused", "0.4.8 is not the version installed (0.4.9)", 1},
      {{"--new-version", "1.x"}, {}, "refused", "1.x is not a version", 1},
      {{"--new-version", "0.4"}, {}, "skipped", "0.4 is older than 0.4.9", 0},
      {{"--new-version", "0.4.9"}, {}, "skipped", "0.4.9 is being reinstalled", 0},
  };
  for (const auto& c : cases) {
    auto r = backup(c.options, c.env);
    EXPECT_EQ(r.exit_code, c.code) << c.reason;
    const json report = report_of(r);
    EXPECT_EQ(report["result"], c.result);
    EXPECT_EQ(report["reason"], c.reason);
    EXPECT_TRUE(report["installer"].is_null());
    EXPECT_TRUE(report["backupBytes"].is_null());
    EXPECT_EQ(backup::read_state(home.data()).lastBackup->reason, c.reason);
  }
  // The cases share one home, so one look after the loop covers them all.
  auto saved = backup::list_backups(home.data());
  ASSERT_TRUE(saved);
  EXPECT_FALSE(*saved) << "no case may write a backup";
}

TEST_F(BackupCommandRun, AnEmptyOldVersionChecksTheInstalledOneAndReportsTheEmptyText) {
  // Without the cached installer the run gets past the version check and stops at the installer
  // with code 7. The reason names 0.4.9, which shows the installed version was used, while
  // oldVersion repeats the empty option.
  stdfs::remove(backup::installer_cache_path(home.data(), "0.4.9"));
  auto r = backup({"--old-version", ""});
  EXPECT_EQ(r.exit_code, 7);
  const json report = report_of(r);
  EXPECT_EQ(report["oldVersion"], "");
  EXPECT_EQ(report["reason"], "the installer of 0.4.9 is not on this till and could not be downloaded");
}

TEST_F(BackupCommandRun, NothingInstalledIsASkipWithoutAVersion) {
  // With the registry gone there is no installed version; that alone is a skip, but naming an old
  // version turns it into a refusal.
  stdfs::remove_all(home.registry());
  auto r = backup({});
  EXPECT_EQ(r.exit_code, 0);
  const json report = report_of(r);
  EXPECT_EQ(report["reason"], "nothing installed yet");
  EXPECT_TRUE(report["oldVersion"].is_null());

  r = backup({"--old-version", "0.4.8"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(report_of(r)["reason"], "0.4.8 is not the version installed (none)");
}

// Goes through three states of the restore journal: AsideDone counts as unfinished and gives code
// 8, text that does not parse gives 8 as well, and DataDone counts as finished, so the backup runs
// and the marker is gone afterwards.
TEST_F(BackupCommandRun, AnUnfinishedRestoreBlocksAndAFinishedOneIsCleared) {
  // A first backup of 0.4.9, with the install folder it was made from.
  ASSERT_EQ(backup({"--install-dir", home.install().string()}).exit_code, 0);
  backup::Marker marker{"0.4.9", backup::RestorePhase::AsideDone, 1, backup::utc_now(), std::string("u-1")};
  ASSERT_TRUE(backup::write_marker(home.data(), marker));
  auto r = backup({"--install-dir", home.install().string()});
  EXPECT_EQ(r.exit_code, 8);
  EXPECT_EQ(report_of(r)["reason"], "a restore of this till has not finished: open Tivra Recovery");

  write(backup::restore_journal_path(home.data()), "{not json");
  EXPECT_EQ(backup({}).exit_code, 8);

  marker.phase = backup::RestorePhase::DataDone;
  ASSERT_TRUE(backup::write_marker(home.data(), marker));
  r = backup({"--install-dir", home.install().string()});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(backup::read_marker(home.data()).kind, backup::MarkerRead::Kind::none);
}

// In-process: the platform and the disk say what a real machine will not.
class BackupCommandOutcome : public ::testing::Test {
 protected:
  void SetUp() override {
    write(home.data() / "tivra-offline.db", "database bytes");
    installer = home.root() / "setup-0.4.9";
    write(installer, "installer");
    platform.data = home.data();
    platform.installed = "0.4.9";
    // The fetch hands back a local file labelled Download, so the tests need no network for it and
    // the reports name that source.
    tools.fetch_installer = [this](const stdfs::path&, const std::string&) {
      return std::optional<FoundInstaller>(FoundInstaller{installer, backup::InstallerSource::Download});
    };
  }
  // Faults are set through free functions and outlast the fixture. gtest runs this even after a
  // failed ASSERT, so a fault cannot reach the next test.
  void TearDown() override { backup::fs::clear_faults(); }

  backup::BackupReport run(BackupOptions o = {}) { return run_backup_command(o, platform, tools); }

  Home home;
  stdfs::path installer;
  FakePlatform platform;
  BackupTools tools;
};

TEST_F(BackupCommandOutcome, NotEnoughDiskNamesWholeMegabytes) {
  tools.free_space = [](const stdfs::path&, std::uint64_t& free) {
    free = 500'000;
    return backup::fs::SysError{};
  };
  // This file of 2,000,000 bytes exceeds the 500,000 bytes reported as free; in the message these
  // read 2 MB and 0 MB.
  write(home.data() / "big", std::string(2'000'000, 'x'));
  const auto report = run();
  EXPECT_EQ(report.exitCode, 20);
  EXPECT_EQ(report.result, "refused");
  EXPECT_TRUE(report.reason.starts_with("not enough disk: 2 MB needed, 0 MB free")) << report.reason;
  // The source is filled in although the run was refused, so the installer was found before the
  // space was judged.
  EXPECT_EQ(report.installer, backup::InstallerSource::Download);
}

TEST_F(BackupCommandOutcome, ATillThatWillNotEndIsRefusedAfterTenSeconds) {
  platform.running = true;
  platform.kill_works = false;
  const auto report = run();
  EXPECT_EQ(report.exitCode, 21);
  EXPECT_EQ(report.reason, "Tivra is still running");
  // Comparing with a vector of one element checks the number of attempts as well as the time
  // allowed.
  EXPECT_EQ(platform.kill_timeouts, std::vector<std::chrono::milliseconds>{std::chrono::seconds(10)});
}

TEST_F(BackupCommandOutcome, FailedWritesAreCode22AndTheBackupStaysWhenOnlyThePendingRecordFails) {
  backup::fs::fail_nth(backup::fs::Op::write, 1, EIO, 1000);
  auto report = run();
  EXPECT_EQ(report.exitCode, 22) << report.reason;
  backup::fs::clear_faults();

  // The state lock held elsewhere for longer than the wait: the pending
  // record cannot be written.
  backup::set_state_lock_wait(std::chrono::milliseconds(50));
  tivra::platform::FileLock::Attempt attempt{};
  stdfs::create_directories(home.recovery());
  // The lock lasts as long as held does, to the end of the test, so the run below cannot get it
  // within the 50 ms.
  auto held = tivra::platform::FileLock::try_lock(home.recovery() / "state.lock", &attempt);
  ASSERT_TRUE(held);
  BackupOptions o;
  // Only a run with a new version has a pending record to write, so this option is what leads to
  // the failing step.
  o.new_version = "0.5.0";
  report = run(o);
  EXPECT_EQ(report.exitCode, 22);
  EXPECT_EQ(report.result, "refused");
  auto saved = backup::list_backups(home.data());
  ASSERT_TRUE(saved && *saved) << "the backup stays on disk";
  backup::set_state_lock_wait(std::chrono::seconds(10));
}

}  // namespace
}  // namespace tivra::recovery
