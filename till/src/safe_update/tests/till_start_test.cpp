// The till program started for real (bridge mode, no display): its start-up
// creates and migrates the offline database before the shell opens, and a
// freshly installed version that never opened is handed over to the stand-in
// tivra-recovery on its fourth start, which ends with exit code 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "safe_update/tests/support.h"

extern char** environ;

namespace tivra::safe_update {
namespace {

using namespace testing;
using namespace std::chrono_literals;

struct TillStart : ::testing::Test {
  // Starts the till; answers its pid, with its output going to `log`.
  pid_t start(const fs::path& log) {
    const std::string command = "APPDATA='" + (home.root() / "roaming").string() + "' LOCALAPPDATA='" +
                                (home.root() / "local").string() + "' XDG_RUNTIME_DIR='" + home.root().string() +
                                "' HOME='" + home.root().string() + "' exec " TIVRA_BINARY " --bridge > '" +
                                log.string() + "' 2>&1";
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    return pid;
  }
  // Waits for the till's end (bounded); its exit code, -2 for an end by
  // SIGTERM, or -1.
  static int wait_end(pid_t pid) {
    int status = 0;
    if (!eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 20s)) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  TillHome home;
};

TEST_F(TillStart, TheFourthStartOfAVersionThatNeverOpenedHandsOver) {
  const auto tool = home.install_recovery_stand_in();
  backup::UpdateState s;
  s.pending = pending_for("0.4.9");
  home.write_state(s);
  for (int n = 1; n <= 3; ++n) {
    const fs::path log = home.root() / ("start-" + std::to_string(n) + ".log");
    const pid_t pid = start(log);
    // Up with its bridge, but no page ever loads: it never opened.
    ASSERT_TRUE(eventually([&] { return read_file(log).find("Open http://127.0.0.1:") != std::string::npos; }, 20s))
        << read_file(log);
    EXPECT_TRUE(fs::exists(home.data() / "tivra-offline.db")) << "made and migrated before the shell opened";
    // The bridge prints its address a moment before it handles SIGTERM
    // itself, so either end is a stop.
    ::kill(pid, SIGTERM);
    const int end = wait_end(pid);
    EXPECT_TRUE(end == 0 || end == -2) << end;
    EXPECT_EQ(home.state().pending->attempts, static_cast<std::uint32_t>(n));
  }
  const pid_t fourth = start(home.root() / "start-4.log");
  EXPECT_EQ(wait_end(fourth), 0);
  const auto record = TillHome::record_of(tool);
  ASSERT_EQ(record.size(), 8u) << read_file(home.root() / "start-4.log");
  EXPECT_EQ(std::vector<std::string>(record.begin(), record.begin() + 2),
            (std::vector<std::string>{"restore", "--wait-pid"}));
  EXPECT_EQ(record[2], std::to_string(fourth));
  EXPECT_EQ(std::vector<std::string>(record.begin() + 3, record.end()),
            (std::vector<std::string>{"--reason", "start_failed", "--detail", "0.4.9 started 3 times without opening",
                                      "cwd=" + home.recovery().string()}));
}

}  // namespace
}  // namespace tivra::safe_update
