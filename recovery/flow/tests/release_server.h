// The stand-in release server (tools/release-server) run for one test: a
// child process on a free loopback port, stopped with the object.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

extern char** environ;

namespace tivra::recovery::testing {

// Runs the server as a child process for the lifetime of the object. The constructor blocks until
// the child has printed its ready line, so base and public_key can be used as soon as it returns.
class ReleaseServer {
 public:
  ReleaseServer(const std::filesystem::path& folder, const std::string& version, const std::string& fault = {}) {
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe, which is where its ready line
    // goes.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {"/usr/bin/python3", TIVRA_RELEASE_SERVER, "--folder",
                                     folder.string(),    "--version",          version};
    if (!fault.empty()) args.insert(args.end(), {"--fault", fault});
    // These pointers lead into the strings of args, so args must not change or go away before the
    // spawn. The closing null ends the list.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    // The parent's write end is closed next: if it stayed open, fgets would wait forever on a
    // child that exited without printing.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The server prints its one line only once it listens.
    FILE* in = ::fdopen(out[0], "r");
    char line[4096] = {};
    EXPECT_NE(std::fgets(line, sizeof line, in), nullptr) << "the release server did not start";
    std::fclose(in);
    // With false as the third argument a malformed line gives a discarded value instead of an
    // exception, so the check below fails and shows the line.
    const auto ready = nlohmann::json::parse(line, nullptr, false);
    EXPECT_TRUE(ready.is_object()) << line;
    if (ready.is_object()) {
      base = ready.value("base", "");
      public_key = ready.value("publicKey", "");
    }
  }
  ~ReleaseServer() { stop(); }
  // Waits for the child to end, so a test that calls this early has no server left afterwards. The
  // pid is then -1, which makes the destructor's second call do nothing.
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  std::string base;
  std::string public_key;

 private:
  pid_t pid_ = -1;
};

}  // namespace tivra::recovery::testing
