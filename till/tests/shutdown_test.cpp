// The till program started for real in bridge mode and asked to stop with
// SIGTERM while a page's statement runs without end: the process ends,
// releasing its single-instance socket, and the next start becomes the till
// instead of handing over to one that is no longer there.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/json_read.h"
#include "core/json_write.h"
#include "platform/atomic_file.h"
#include "shell/bridge/tests/bridge_test_client.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tivra::till::shell::testing::TestPage;

constexpr int limit_ms = 20'000;

// One start of the program, its standard output read through a pipe.
class Till {
 public:
  Till(const fs::path& root, const fs::path& info) {
    std::vector<std::string> env = {"APPDATA=" + (root / "roaming").string(),
                                    "LOCALAPPDATA=" + (root / "local").string(), "XDG_RUNTIME_DIR=" + root.string(),
                                    "HOME=" + root.string(), "PATH=/usr/bin:/bin"};
    std::vector<std::string> args = {TIVRA_BINARY, "--bridge", "--bridge-info", info.string()};
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    for (auto& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    if (::posix_spawn(&pid_, TIVRA_BINARY, &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    output_ = out[0];
  }
  ~Till() {
    if (pid_ > 0 && !exit_status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) ::close(output_);
  }

  // The line with which a till that serves says where, skipping its log;
  // nothing when it ends or prints none in time.
  std::optional<std::string> address() {
    std::string text;
    char c;
    pollfd p{output_, POLLIN, 0};
    while (::poll(&p, 1, limit_ms) == 1 && ::read(output_, &c, 1) == 1) {
      if (c != '\n') {
        text += c;
      } else if (text.starts_with("Open http://")) {
        return text;
      } else {
        text.clear();
      }
    }
    return std::nullopt;
  }

  bool signal(int number) const { return pid_ > 0 && ::kill(pid_, number) == 0; }

  // Its exit status once it has ended, or nothing when it does not end in time.
  std::optional<int> ended() {
    if (exit_status_) return exit_status_;
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (pidfd < 0) return std::nullopt;
    pollfd p{pidfd, POLLIN, 0};
    const bool gone = ::poll(&p, 1, limit_ms) == 1;
    ::close(pidfd);
    int status = 0;
    if (gone && ::waitpid(pid_, &status, 0) == pid_) exit_status_ = status;
    return exit_status_;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::optional<int> exit_status_;
};

std::string sql_args(const std::string& query) {
  return R"({"db":"sqlite:tivra-offline.db","query":)" + tivra::json::string_literal(query) + R"(,"values":[]})";
}

struct Info {
  std::uint16_t port = 0;
  std::string main_token;
};

std::optional<Info> read_info(const fs::path& file) {
  auto text = tivra::platform::read_file(file);
  if (!text) return std::nullopt;
  auto info = tivra::json::parse(*text);
  if (!info) return std::nullopt;
  return Info{(*info)["port"].get<std::uint16_t>(), (*info)["tokens"]["main"].get<std::string>()};
}

TEST(Shutdown, SigtermEndsTheTillWhileAStatementRunsAndTheNextStartIsTheTill) {
  const fs::path root = fs::temp_directory_path() / ("tivra-shutdown-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  const fs::path info_file = root / "bridge.json";

  Till first(root, info_file);
  const auto opened = first.address();
  ASSERT_TRUE(opened && opened->starts_with("Open http://127.0.0.1:")) << opened.value_or("(nothing)");
  const auto info = read_info(info_file);
  ASSERT_TRUE(info);
  {
    TestPage page(info->port, info->main_token);
    ASSERT_TRUE(page.is_open());
    ASSERT_TRUE(page.call(1, "plugin:sql|load", R"({"db":"sqlite:tivra-offline.db"})"));
    ASSERT_TRUE(page.send(2, "plugin:sql|select",
                          sql_args("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) "
                                   "SELECT count(*) FROM c")));
    // A command of the main thread, answered after the statement was handed
    // to the runtime: by then it runs on the pool.
    EXPECT_EQ(page.call(3, "display_size_get", "{}"), std::optional<std::string>(R"({"id":3,"ok":true,"value":100})"));
    ASSERT_TRUE(first.signal(SIGTERM));
    const auto status = first.ended();
    ASSERT_TRUE(status) << "the till did not end after SIGTERM";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  }

  Till second(root, info_file);
  const auto second_opened = second.address();
  ASSERT_TRUE(second_opened && second_opened->starts_with("Open http://127.0.0.1:"))
      << "the next start did not become the till: " << second_opened.value_or("(nothing)");
  const auto second_info = read_info(info_file);
  ASSERT_TRUE(second_info);
  TestPage page(second_info->port, second_info->main_token);
  EXPECT_EQ(page.call(1, "plugin:sql|load", R"({"db":"sqlite:tivra-offline.db"})"),
            std::optional<std::string>(R"({"id":1,"ok":true,"value":"sqlite:tivra-offline.db"})"));
  ASSERT_TRUE(second.signal(SIGTERM));
  const auto status = second.ended();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  fs::remove_all(root);
}

}  // namespace
