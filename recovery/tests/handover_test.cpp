// The till's hand-over, end to end: the installer's backup command saves
// 0.4.8 before 0.4.9 is installed; the real till, started a fourth time
// without ever opening, hands over to the recovery tool in its recovery
// folder, which restores the backup (the data folder back byte for byte),
// runs the saved installer, starts the till again and ends with 0. A restore
// cut short by SIGKILL in the middle of the install is finished by the
// hand-over of the till's next start.
//
// Each till start runs in a process namespace of its own, so the recovery
// tool sees (and may stop) only the processes of this test. The namespace
// lasts until the recovery tool has ended.
//
// On a till with a desktop the same hand-over shows the recovery tool's
// progress window while it restores; that case runs on a display of its own
// (its ctest runs it under xvfb-run), the others with no display at all.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "backup/src/journal.h"
#include "backup/src/layout.h"
#include "backup/src/state_file.h"
#include "platform/registry_values.h"
#include "recovery/src/platform/linux_platform.h"
#include "recovery/tests/support.h"

extern char** environ;

namespace tivra::recovery {
namespace {

using namespace testing;
using Tree = std::map<std::string, std::string>;

const stdfs::path stand_ins = TIVRA_RECOVERY_STAND_INS;

// The display this run was started with, read before any case's set-up
// takes it away.
const std::string display_of_the_run = [] {
  const char* d = std::getenv("DISPLAY");
  return std::string(d ? d : "");
}();

// The first line a command prints, or nothing.
std::string first_line_of(const std::string& command) {
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return {};
  char line[128] = {};
  const bool got = std::fgets(line, sizeof line, p) != nullptr;
  ::pclose(p);
  return got ? std::string(line, std::strcspn(line, "\n")) : std::string();
}

// Polls for a condition until a deadline; answers whether it came.
template <class Condition>
bool wait_until(Condition condition, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // polling a state, not a timing assumption
  }
  return true;
}

std::string recovery_window_id() {
  return first_line_of("xdotool search --onlyvisible --name '^TIVRA RECOVERY$|^Tivra Recovery$' 2>/dev/null");
}

// Every file of the data folder but the recovery tool's own folders.
Tree data_tree(const stdfs::path& data) {
  Tree tree;
  for (auto it = stdfs::recursive_directory_iterator(data); it != stdfs::recursive_directory_iterator(); ++it) {
    const auto rel = stdfs::relative(it->path(), data);
    const auto top = rel.begin()->string();
    if (top == "recovery" || top == "backups") {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) tree[rel.generic_string()] = read(it->path());
  }
  return tree;
}

class Handover : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::create_directories(record());
    ::setenv("HOME", home.root().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", home.root().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home.root() / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home.root() / "share").c_str(), 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("STAND_IN_CUT_POWER");
    ::setenv("STAND_IN_RECORD", record().c_str(), 1);
    ::setenv("STAND_IN_RECOVERY", TIVRA_RECOVERY_PROGRAM, 1);

    install_recovery_tool();
    install_till_0_4_8();
    save_0_4_8_and_install_0_4_9();
  }

  stdfs::path record() const { return home.root() / "record"; }

  // Where the till's hand-over looks for it, by the script that puts the
  // built tool there.
  void install_recovery_tool() const {
    run_tool({"/bin/bash", TIVRA_INSTALL_RECOVERY_TOOL, (stand_ins / "recorded-recovery.sh").string()});
    ASSERT_TRUE(stdfs::exists(home.recovery() / "tivra-recovery"));
  }

  // The installed till that the recovery tool starts again, and the
  // Uninstall key as the 0.4.8 installer leaves it, kept for the stand-in
  // installer to put back.
  void install_till_0_4_8() const {
    stdfs::copy_file(stand_ins / "installed-till.sh", home.install() / "tivra");
    home.set_uninstall_value("InstallLocation", home.install().string());
    home.set_installed_version("0.4.8");
    const platform::registry::Store store(home.registry());
    const auto key = store.key_file(uninstall_key);
    stdfs::copy_file(key, home.root() / "uninstall-0.4.8.json");
    ::setenv("STAND_IN_INSTALLED_KEY", (home.root() / "uninstall-0.4.8.json").c_str(), 1);
    ::setenv("STAND_IN_UNINSTALL_KEY", key.c_str(), 1);
  }

  // The 0.4.8 installer in the recovery tool's cache, signed by the maker
  // (this test's own key), as an earlier download left it.
  void cache_signed_installer() const {
    const auto cached = backup::installer_cache_path(home.data(), "0.4.8");
    stdfs::create_directories(cached.parent_path());
    stdfs::copy_file(stand_ins / "installer.sh", cached);
    sign_as_maker(home.root(), cached);
  }

  // What the 0.4.9 installer does: the backup command first, then the new
  // version in place, which changes the data as it runs.
  void save_0_4_8_and_install_0_4_9() {
    write(home.data() / "settings.json", "{\"size\": 100}");
    write(home.data() / "logos" / "shop.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10));
    write(home.local_data() / "EBWebView" / "Local Storage" / "leveldb", "page data of 0.4.8");
    cache_signed_installer();
    saved_data = data_tree(home.data());
    write(home.root() / "Tivra_0.4.9_x64-setup.exe", "installer 0.4.9");
    const RunResult backed_up =
        run_recovery({"backup", "--old-version", "0.4.8", "--new-version", "0.4.9", "--this-installer",
                      (home.root() / "Tivra_0.4.9_x64-setup.exe").string()});
    ASSERT_EQ(backed_up.exit_code, 0) << backed_up.out << backed_up.err;

    home.set_installed_version("0.4.9");
    write(home.data() / "settings.json", "{\"size\": 90}");
    write(home.data() / "new-in-0.4.9.txt", "new");
    write(home.local_data() / "EBWebView" / "Local Storage" / "leveldb", "page data of 0.4.9");
    // Three starts of 0.4.9 that never opened (counted as the till's own
    // start-up test shows); the next start is the one that hands over.
    ASSERT_TRUE(backup::update_state(home.data(), [](backup::UpdateState& s) { s.pending->attempts = 3; }));
  }

  // Starts the real till in a namespace of its own and waits until the
  // namespace ended: the till, the recovery tool it handed over to, and the
  // till that the recovery tool starts again when `restarted` (the records
  // the namespace waits for, as nothing else tells it that a detached
  // program is still to come). Answers the till's exit code.
  int start_till_and_wait(bool restarted) {
    for (const char* name : {"till.exit", "till.starts", "recovery.exit", "recovery.out", "recovery.err"})
      stdfs::remove(record() / name);
    const std::string script =
        "\"$0\" --bridge > \"$1/till.log\" 2>&1; echo $? > \"$1/till.exit\"; "
        "for f in recovery.exit $2; do while [ ! -e \"$1/$f\" ]; do sleep 0.05; done; done";
    const std::vector<std::string> argv = {"/usr/bin/unshare",
                                           "--pid",
                                           "--fork",
                                           "--mount-proc",
                                           "--kill-child",
                                           "/usr/bin/timeout",
                                           "120",
                                           "/bin/sh",
                                           "-c",
                                           script,
                                           TIVRA_TILL_PROGRAM,
                                           record().string(),
                                           restarted ? "till.starts" : ""};
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execve(args[0], args.data(), environ);
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the namespace ended by its time limit:\n"
        << read(record() / "till.log") << read(record() / "recovery.err");
    return stdfs::exists(record() / "till.exit") ? std::stoi(read(record() / "till.exit")) : -1;
  }

  int recovery_exit() const {
    return stdfs::exists(record() / "recovery.exit") ? std::stoi(read(record() / "recovery.exit")) : -1;
  }
  std::string recovery_steps() const {
    std::string steps;
    std::istringstream err(read(record() / "recovery.err"));
    for (std::string line; std::getline(err, line);)
      if (line == "Closing" || line == "Restoring" || line == "Installing" || line == "Starting") steps += line + " ";
    return steps;
  }
  std::optional<std::string> installed_version() const { return LinuxPlatform(home.data()).installed_version(); }

  void expect_restored() const {
    EXPECT_EQ(data_tree(home.data()), saved_data) << "the data folder is the backup's, byte for byte";
    EXPECT_EQ(read(home.local_data() / "EBWebView" / "Local Storage" / "leveldb"), "page data of 0.4.8");
    EXPECT_EQ(installed_version(), "0.4.8");
    EXPECT_EQ(backup::read_marker(home.data()).kind, backup::MarkerRead::Kind::none);
    const auto state = backup::read_state(home.data());
    ASSERT_TRUE(state.lastRestored);
    EXPECT_EQ(state.lastRestored->version, "0.4.8");
    ASSERT_TRUE(state.outcome);
    EXPECT_TRUE(state.outcome->restored);
    EXPECT_EQ(read(record() / "till.starts"), "started\n") << "the till is started again, once";
  }

  Home home;
  Tree saved_data;
};

TEST_F(Handover, AFailedUpdateIsRestoredAndTheTillStartedAgain) {
  EXPECT_EQ(start_till_and_wait(true), 0) << read(record() / "till.log");
  EXPECT_EQ(recovery_exit(), 0) << read(record() / "recovery.err");
  EXPECT_EQ(recovery_steps(), "Closing Restoring Installing Starting ");
  EXPECT_EQ(read(record() / "installer.args"), "/S\n");
  expect_restored();
  EXPECT_EQ(backup::read_state(home.data()).outcome->reason, "start_failed");
}

TEST_F(Handover, ARestoreCutShortIsFinishedByTheNextStart) {
  ::setenv("STAND_IN_CUT_POWER", "1", 1);
  EXPECT_EQ(start_till_and_wait(false), 0) << read(record() / "till.log");
  EXPECT_EQ(recovery_exit(), 128 + SIGKILL);
  const auto journal = backup::read_marker(home.data());
  ASSERT_EQ(journal.kind, backup::MarkerRead::Kind::marker);
  EXPECT_EQ(journal.marker.phase, backup::RestorePhase::DataDone);
  EXPECT_EQ(installed_version(), "0.4.9");
  EXPECT_FALSE(stdfs::exists(record() / "till.starts"));

  ::unsetenv("STAND_IN_CUT_POWER");
  EXPECT_EQ(start_till_and_wait(true), 0) << read(record() / "till.log");
  EXPECT_EQ(recovery_exit(), 0) << read(record() / "recovery.err");
  EXPECT_EQ(recovery_steps(), "Closing Restoring Installing Starting ");
  EXPECT_EQ(read(record() / "installer.args"), "/S\n/S\n");
  expect_restored();
}

// Run by its own ctest under xvfb-run (disabled in the plain run, which has
// no display): the recovery tool the till hands over to opens its progress
// window on the till's display and restores from it. The window stays on
// Done until it is closed (Escape, here, pressed until it takes: while the
// restore works it is ignored) or its 30 s run out; the tool then ends with
// Done's exit code.
TEST_F(Handover, DISABLED_OnADesktopTheRestoreShowsItsProgressWindow) {
  ASSERT_FALSE(display_of_the_run.empty()) << "run under xvfb-run";
  ::setenv("DISPLAY", display_of_the_run.c_str(), 1);
  ::setenv("SDL_VIDEODRIVER", "x11", 1);
  int till_exit = -1;
  std::thread till([&] { till_exit = start_till_and_wait(true); });

  std::string window;
  const bool shown = wait_until([&] { return !(window = recovery_window_id()).empty(); }, std::chrono::seconds(60));
  const bool restored =
      shown && wait_until([&] { return stdfs::exists(record() / "till.starts"); }, std::chrono::seconds(60));
  const bool still_shown = restored && recovery_window_id() == window;
  wait_until(
      [&] {
        if (stdfs::exists(record() / "recovery.exit")) return true;
        std::system(
            ("xdotool key --window " + (window.empty() ? std::string("0") : window) + " Escape 2>/dev/null").c_str());
        return false;
      },
      std::chrono::seconds(90));
  till.join();
  ::unsetenv("SDL_VIDEODRIVER");

  EXPECT_TRUE(shown) << "the progress window never showed";
  EXPECT_TRUE(restored) << "the till was never started again";
  EXPECT_TRUE(still_shown) << "the window had closed before the restore was done";
  EXPECT_EQ(till_exit, 0) << read(record() / "till.log");
  EXPECT_EQ(recovery_exit(), 0) << read(record() / "recovery.err");
  EXPECT_EQ(recovery_steps(), "") << "the steps are drawn in the window, not written to the console";
  const std::string logged = read(record() / "recovery.err");  // what it logs, it also writes here
  EXPECT_EQ(logged.find("without a window"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("progress window failed"), std::string::npos) << logged;
  expect_restored();
}

}  // namespace
}  // namespace tivra::recovery
