// Starting programs on Windows: what the started program receives (its
// arguments whole, however they are quoted, its folder and environment),
// the errors, and the time limit.
#include "platform/process.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/atomic_file.h"
#include "platform/system_facts.h"
#include "platform/tests/windows/test_folder.h"

namespace tivra::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The reporting program, built beside this test program.
fs::path child_program() {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  return fs::path(self).parent_path() / "tivra_process_test_child.exe";
}

std::string wait_for(const fs::path& file) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  auto text = read_file(file);
  return text ? *text : "(no report)";
}

TEST(WindowsProcess, TheProgramGetsItsArgumentsWholeItsFolderAndEnvironment) {
  testing::TestFolder dir("process");
  fs::create_directories(dir / "work dir");
  const fs::path report = dir / "report.txt";
  // Texts the command line must carry whole: spaces, quotes, backslashes
  // before a quote and at the end, an empty one, Arabic letters.
  const std::vector<std::string> args = {"plain",
                                         "two words",
                                         "",
                                         R"(say "hi")",
                                         R"(C:\folder\)",
                                         R"(a\\"b)",
                                         R"(\\server\share\x y)",
                                         "\xd8\xb9\xd9\x84\xd9\x8a \xd9\x85"};
  std::vector<std::string> all = {"report", report.string()};
  all.insert(all.end(), args.begin(), args.end());
  auto code = run_to_end({.program = child_program(),
                          .args = all,
                          .working_dir = dir / "work dir",
                          .extra_env = {{"tivra_test_extra", "yes"}}});
  ASSERT_TRUE(code.ok()) << code.error().message();
  EXPECT_EQ(*code, 0);
  std::string expected;
  for (const auto& a : args) expected += "[" + a + "]\n";
  expected += "cwd=" + (dir / "work dir").string() + "\n";
  // The extra variable replaced none of ours and was set under its own name,
  // which Windows reads without regard to case.
  expected += "extra=yes\n";
  expected += "stdout=none\n";
  EXPECT_EQ(wait_for(report), expected);
}

TEST(WindowsProcess, StartedDetachedItRunsOnAndExitCodesComeBack) {
  testing::TestFolder dir("process detached");
  const fs::path report = dir / "report.txt";
  auto pid = start_detached({.program = child_program(), .args = {"report", report.string(), "x"}});
  ASSERT_TRUE(pid.ok()) << pid.error().message();
  EXPECT_GT(*pid, 0);
  EXPECT_NE(*pid, current_process_id());
  EXPECT_NE(wait_for(report).find("[x]"), std::string::npos);
  auto code = run_to_end({.program = child_program(), .args = {"exit", "7"}});
  ASSERT_TRUE(code.ok());
  EXPECT_EQ(*code, 7);
}

TEST(WindowsProcess, AMissingProgramIsAnErrorThatNamesIt) {
  testing::TestFolder dir("process missing");
  for (const fs::path& program : {dir / "no such program.exe", dir.path()}) {
    auto started = start_detached({.program = program});
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().message().rfind("could not start " + program.string() + ": ", 0), 0u)
        << started.error().message();
  }
}

TEST(WindowsProcess, AProgramPastItsTimeLimitIsEnded) {
  const auto began = std::chrono::steady_clock::now();
  auto code = run_to_end({.program = child_program(), .args = {"sleep"}, .time_limit = 1s});
  ASSERT_TRUE(code.ok());
  EXPECT_EQ(*code, 124);
  EXPECT_LT(std::chrono::steady_clock::now() - began, 30s);
}

TEST(WindowsSystemFacts, TheBootTimeIsInThePastAndSteady) {
  const auto first = boot_time_seconds();
  ASSERT_TRUE(first.has_value());
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  EXPECT_LE(*first, now);
  EXPECT_GT(*first, 1'000'000'000);
  std::this_thread::sleep_for(1100ms);
  EXPECT_EQ(boot_time_seconds(), first);
  EXPECT_EQ(parse_boot_time("cpu 1 2\nbtime 1700000000\r\n"), 1'700'000'000);
}

}  // namespace
}  // namespace tivra::platform
