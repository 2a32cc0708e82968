// The Linux platform layer: the installer's records, the till's processes
// (found by their executable, stopped only after a second check), waiting
// for a process, and running an installer or the till.
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/registry_values.h"
#include "recovery/src/platform/linux_platform.h"
#include "recovery/tests/support.h"

namespace tivra::recovery {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// Exercises LinuxPlatform with real child processes and with registry hives that are folders under
// the test's Home. seams() supplies those hives and limits the process search to programs under
// that Home, so a till running on the same machine is neither found nor stopped. start() launches
// a program, waits until it has replaced the forked copy, and records its pid for the destructor
// to end. Tests that need a till or an installer use a copied sleep program or a small shell
// script, and the timeout test swaps in a clock of its own.
class PlatformLayer : public ::testing::Test {
 protected:
  // The body runs before the members are destroyed, so the children are ended while home still
  // exists. waitpid then collects them, so that none stays behind as a zombie.
  ~PlatformLayer() override {
    for (pid_t pid : children) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }

  PlatformSeams seams() {
    PlatformSeams s{.hives = {user_hive(), machine_hive()}};
    // Only this test's own programs count as processes.
    const std::string mine = home.root().string() + "/";
    // The closing slash in the prefix keeps a sibling folder out: "/tmp/a/" does not match
    // "/tmp/ab/x". The string is captured by value because the function outlives this call.
    s.in_scope = [mine](const ProcessInfo& p) { return p.executable.string().starts_with(mine); };
    return s;
  }
  LinuxPlatform platform() { return LinuxPlatform(home.data(), seams()); }
  stdfs::path user_hive() const { return home.root() / "hkcu"; }
  stdfs::path machine_hive() const { return home.root() / "hklm"; }

  // The child leaves through _exit when exec fails, so it does not run the test program's own exit
  // handlers. Callers may rely on the process showing its new executable on return, unless the 10
  // seconds ran out.
  pid_t start(const stdfs::path& program) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execl(program.c_str(), program.c_str(), "60", nullptr);
      ::_exit(127);
    }
    // Recorded before the wait, so the destructor ends the child however the wait goes.
    children.push_back(pid);
    // Until exec has happened the child is still a copy of this test.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (read_process(pid) && read_process(pid)->executable != program && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(1ms);
    return pid;
  }

  Home home;
  std::vector<pid_t> children;
};

TEST_F(PlatformLayer, UninstallValuesAreTrimmedAndTheMachineHiveAnswersWhenTheUserHasNone) {
  using platform::registry::Store;
  using platform::registry::ValueType;
  Store user(user_hive()), machine(machine_hive());
  // The user hive has no value yet, so this one answers. It also stays as the fallback for the
  // cases below.
  ASSERT_TRUE(machine.set_string(uninstall_key, "DisplayVersion", "1.2.3"));
  EXPECT_EQ(platform().installed_version(), "1.2.3");

  struct Case {
    const char* user_text;
    const char* expected;
  };
  // The quotes need not pair up: two in front and one behind are all removed from the second text.
  // Trimming covers the no-break space as well as tabs and spaces.
  const Case cases[] = {
      {" \t\"1.2.4\"\u00a0 ", "1.2.4"},  // blanks, then outer quotes
      {"\"\"1.2.5\"", "1.2.5"},
      {" \"\" ", "1.2.3"},  // nothing left: the machine's value
      {"", "1.2.3"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(user.set_string(uninstall_key, "DisplayVersion", c.user_text));
    EXPECT_EQ(platform().installed_version(), c.expected) << c.user_text;
  }
  // The length 4 is needed because the bytes contain zeros; without it the string would end after
  // the first byte.
  ASSERT_TRUE(user.set(uninstall_key, "DisplayVersion", {ValueType::dword, std::string("\x01\x00\x00\x00", 4)}));
  EXPECT_EQ(platform().installed_version(), "1.2.3") << "a number is not a version text";
  // An expandable string is accepted as text, unlike the number before it.
  ASSERT_TRUE(user.set(uninstall_key, "DisplayVersion",
                       {ValueType::expand_sz, platform::registry::utf16le_string_bytes("2.0.0")}));
  EXPECT_EQ(platform().installed_version(), "2.0.0");

  stdfs::remove_all(machine_hive());
  stdfs::remove_all(user_hive());
  EXPECT_EQ(platform().installed_version(), std::nullopt);
}

// The whole file name has to match, so "tivra-posx" and "tivra-recovery" are not tills although
// they begin alike. A program called "main" counts only through its Tivra.app folder, and there
// the case of the letters matters.
TEST_F(PlatformLayer, RecognisesTheTillByItsExecutable) {
  struct Case {
    const char* name;
    const char* executable;
    bool till;
  };
  const Case cases[] = {
      {"tivra-pos.exe", "/opt/a/tivra-pos.exe", true},
      {"TIVRA-POS.EXE", "/opt/a/TIVRA-POS.EXE", true},
      {"Tivra.exe", "/x/Tivra.exe", true},
      {"tivra-pos", "/x/tivra-pos", true},
      {"tivra", "/opt/tivra/tivra", true},
      {"tivra-recovery", "/opt/tivra/tivra-recovery", false},
      {"tivra-posx", "/x/tivra-posx", false},
      {"main", "/Applications/Tivra.app/Contents/MacOS/main", true},
      {"main", "/Applications/tivra.app/Contents/MacOS/main", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_till_process({1, 0, c.name, c.executable}), c.till) << c.executable;
}

TEST_F(PlatformLayer, StopsTheTillAndNothingElse) {
  const pid_t till = start(copy_sleep_as(home.root() / "bin" / "TIVRA-POS.EXE"));
  const pid_t other = start(copy_sleep_as(home.root() / "bin" / "tivra-recovery"));
  auto p = platform();
  const auto found = p.find_till_processes();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].pid, till);
  EXPECT_TRUE(p.till_running());

  EXPECT_TRUE(p.kill_till(10s));
  // This test is the till's parent and has not yet waited for it, so the killed process still has
  // an entry in the process table.
  EXPECT_FALSE(p.till_running()) << "a stopped till left as a zombie is gone";
  int status = 0;
  ASSERT_EQ(::waitpid(till, &status, 0), till);
  // Ended by a signal, not by its sleep running out.
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(read_process(other)) << "the other program runs on";
  EXPECT_TRUE(p.kill_till(0ms)) << "nothing left: true at once";
}

TEST_F(PlatformLayer, TheProcessListLeavesOutTheToolItself) {
  for (const auto& p : list_processes()) EXPECT_NE(p.pid, ::getpid());
  // Linux process ids stay below about 4.2 million, so no process can have this one.
  EXPECT_FALSE(read_process(999'999'999));
  // Only the list skips the calling process; read_process still finds it by its id.
  EXPECT_EQ(platform().current_exe(), read_process(::getpid())->executable);
}

TEST_F(PlatformLayer, WaitForExitChecksEvery300MsUntilItsTimeout) {
  auto now = std::chrono::steady_clock::now();
  std::vector<std::chrono::milliseconds> pauses;
  auto s = seams();
  // Time moves only when the sleep below is called, so the timeouts pass without real waiting. The
  // lambdas refer to now and pauses, which are declared before p and so outlive it.
  s.clock.now = [&now] { return now; };
  s.clock.sleep = [&](std::chrono::milliseconds d) {
    pauses.push_back(d);
    now += d;
  };
  LinuxPlatform p(home.data(), s);
  const pid_t running = start(copy_sleep_as(home.root() / "bin" / "installer"));
  EXPECT_FALSE(p.wait_for_exit(static_cast<std::uint32_t>(running), 1s));
  // Pauses begin at 0, 300, 600 and 900 ms, all within the 1 s limit. The fourth ends at 1200 ms,
  // past the limit, and the wait gives up.
  EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>(4, 300ms));

  pauses.clear();
  EXPECT_TRUE(p.wait_for_exit(999'999'999u, 60s));
  EXPECT_TRUE(pauses.empty()) << "a process that is gone answers at once";
}

TEST_F(PlatformLayer, RunsTheInstallerSilentlyAndReportsItsExitCode) {
  const auto installer = home.root() / "setup.sh";
  const auto seen = home.root() / "seen";
  // The script stands in for an installer: it writes down its first argument and the restore
  // variable, then exits with EXIT_WITH, or 0 when that is unset.
  write(installer,
        "#!/bin/sh\necho \"$1 $TIVRA_RECOVERY_RESTORE\" > '" + seen.string() + "'\nexit \"${EXIT_WITH:-0}\"\n");
  stdfs::permissions(installer, stdfs::perms::owner_all);
  auto p = platform();
  EXPECT_TRUE(p.run_installer(installer).ok());
  EXPECT_EQ(read(seen), "/S 1\n");

  ::setenv("EXIT_WITH", "1", 1);
  // The script inherits EXIT_WITH from this process, so the variable has to be set before the call
  // and cleared after it.
  auto failed = p.run_installer(installer);
  ::unsetenv("EXIT_WITH");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "The installer stopped with code 1.");

  auto missing = p.run_installer(home.root() / "nowhere.exe");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(),
            "could not start " + (home.root() / "nowhere.exe").string() + ": No such file or directory");
}

TEST_F(PlatformLayer, StartsTheFirstTillExecutableThatExists) {
  platform::registry::Store user(user_hive());
  const auto folder = home.root() / "Tivra";
  stdfs::create_directories(folder);
  // Stored with quotes around it, while the messages and the start folder below show the bare
  // path.
  ASSERT_TRUE(user.set_string(uninstall_key, "InstallLocation", "\"" + folder.string() + "\""));
  // This file is never created, so the recorded name leads nowhere and the built-in names are
  // tried.
  ASSERT_TRUE(user.set_string(uninstall_key, "MainBinaryName", "gone.exe"));
  auto p = platform();
  auto none = p.start_till();
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(),
            "could not start " + (folder / "tivra-pos").string() + ": No such file or directory");

  const auto started = home.root() / "started";
  // Written aside and renamed, so the file is whole once it exists.
  write(folder / "tivra", "#!/bin/sh\npwd > '" + started.string() + ".part' && mv '" + started.string() + ".part' '" +
                              started.string() + "'\n");
  stdfs::permissions(folder / "tivra", stdfs::perms::owner_all);
  // "gone.exe" and "tivra-pos" are still absent, so "tivra" is the one that starts.
  ASSERT_TRUE(p.start_till().ok());
  // The script runs alongside the test, so its result is polled for, with a limit of 10 seconds.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!stdfs::exists(started) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(read(started), folder.string() + "\n") << "started in the install folder";

  stdfs::remove_all(user_hive());
  ::unsetenv("LOCALAPPDATA");
  ::unsetenv("XDG_DATA_HOME");
  const char* home_env = std::getenv("HOME");
  // Copied because the pointer from getenv may no longer be valid once the variable is removed.
  const std::string saved_home = home_env ? home_env : "";
  ::unsetenv("HOME");
  auto unrecorded = p.start_till();
  // Put back before the assertions, since a failed ASSERT would leave the test with HOME still
  // missing.
  if (!saved_home.empty()) ::setenv("HOME", saved_home.c_str(), 1);
  ASSERT_FALSE(unrecorded);
  EXPECT_EQ(unrecorded.error().message(), "Tivra's install folder is not recorded");
}

}  // namespace
}  // namespace tivra::recovery
