#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "shell/shell.h"
#include "shell/tests/shell_test_support.h"

namespace tivra::till::shell {
namespace {

namespace fs = std::filesystem;

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tivra-instance-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    socket = folder / "tivra.sock";
  }
  void TearDown() override { fs::remove_all(folder); }

  // A later start in a process of its own: 0 when it handed over, 1 when it
  // became the first itself, 2 on an error. It never touches GLib.
  pid_t start_later() {
    pid_t pid = ::fork();
    if (pid == 0) {
      auto later = SingleInstance::claim(socket);
      if (!later.ok()) std::fprintf(stderr, "later start: %s\n", later.error().message().c_str());
      ::_exit(!later.ok() ? 2 : (*later)->handed_over() ? 0 : 1);
    }
    return pid;
  }

  // Pumps the main loop until the child ends; answers its exit code.
  int wait_for(pid_t pid) {
    int status = 0;
    bool ended =
        testing::pump_until([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::milliseconds(10000));
    if (!ended) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path folder;
  fs::path socket;
};

TEST_F(SingleInstanceTest, ALaterStartHandsOverToTheRunningTill) {
  auto first = SingleInstance::claim(socket);
  ASSERT_TRUE(first.ok()) << first.error().message();
  EXPECT_FALSE((*first)->handed_over());
  struct stat info {};
  ASSERT_EQ(::stat(socket.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  int requests = 0;
  (*first)->listen([&] { ++requests; });
  EXPECT_EQ(wait_for(start_later()), 0);
  EXPECT_TRUE(testing::pump_until([&] { return requests == 1; }));
  EXPECT_EQ(wait_for(start_later()), 0);
  EXPECT_TRUE(testing::pump_until([&] { return requests == 2; }));

  // Once the first till ends, the next start is the first again.
  first = error("ended");
  EXPECT_FALSE(fs::exists(socket));
  EXPECT_EQ(wait_for(start_later()), 1);
}

TEST_F(SingleInstanceTest, AStartWhileTheFirstIsStillStartingIsHeardOnceItListens) {
  auto first = SingleInstance::claim(socket);
  ASSERT_TRUE(first.ok()) << first.error().message();
  // Not listening yet: the later start still hands over and ends.
  int status = 0;
  pid_t later = start_later();
  ASSERT_EQ(::waitpid(later, &status, 0), later);
  EXPECT_EQ(WEXITSTATUS(status), 0);

  int requests = 0;
  (*first)->listen([&] { ++requests; });
  EXPECT_TRUE(testing::pump_until([&] { return requests == 1; }));
}

TEST_F(SingleInstanceTest, AStaleSocketFileIsReplaced) {
  // A till that ended without cleaning up leaves its socket file behind.
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socket.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::close(fd);
  ASSERT_TRUE(fs::exists(socket));

  auto first = SingleInstance::claim(socket);
  ASSERT_TRUE(first.ok()) << first.error().message();
  EXPECT_FALSE((*first)->handed_over());
  (*first)->listen([] {});
  EXPECT_EQ(wait_for(start_later()), 0);
}

TEST_F(SingleInstanceTest, ASocketPathTooLongIsAnError) {
  auto claimed = SingleInstance::claim(folder / std::string(200, 'x'));
  ASSERT_FALSE(claimed.ok());
  EXPECT_NE(claimed.error().message().find("too long"), std::string::npos);
}

TEST(DefaultInstanceSocket, IsPerUserRuntimeFolderAndDataFolder) {
  ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
  ::setenv("APPDATA", "/tmp/a", 1);
  fs::path a = default_instance_socket();
  ::setenv("APPDATA", "/tmp/b", 1);
  fs::path b = default_instance_socket();
  EXPECT_EQ(a.parent_path(), "/run/user/1000");
  EXPECT_NE(a, b);
  ::setenv("APPDATA", "/tmp/a", 1);
  EXPECT_EQ(default_instance_socket(), a);  // the same folder, the same socket
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(default_instance_socket(), fs::path("/tmp/a/com.grendlaft.tivra/tivra.sock"));
  // A data folder too deep for a socket address: the user's own temporary one.
  ::setenv("APPDATA", ("/tmp/" + std::string(120, 'd')).c_str(), 1);
  fs::path deep = default_instance_socket();
  EXPECT_LT(deep.string().size(), 108u);
  EXPECT_EQ(deep.parent_path().filename(), "tivra-" + std::to_string(::getuid()));
  ::unsetenv("APPDATA");
}

}  // namespace
}  // namespace tivra::till::shell
