// Starting programs detached: what the started program receives, what it
// does not inherit, and the time limit's supervisor.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/system_facts.h"

namespace tivra::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives each test a folder of its own, named after the process id and the test, with a "work dir"
// inside whose blank checks that paths are passed on whole.
struct ProcessTest : ::testing::Test {
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tivra-process-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "work dir");
  }
  void TearDown() override { fs::remove_all(dir); }

  // A script that writes what it got into `report` (whole, through a rename).
  fs::path reporting_script() {
    const fs::path script = dir / "report.sh";
    // Each argument is printed in brackets on its own line, so blanks inside one and an empty one
    // stay visible. The session line says yes when the script's session id equals its own process
    // id, that is, when it leads a session. The final mv makes the report appear complete, so a
    // reader that waits for the file to exist never sees half of it.
    std::ofstream(script)
        << "#!/bin/sh\n"
           "out=\"$REPORT\"\n"
           "{ for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n"
           "  echo \"cwd=$(pwd)\"\n"
           "  echo \"extra=$TIVRA_TEST_EXTRA\"\n"
           "  echo \"fds=$(ls /proc/$$/fd | sort -n | tr '\\n' ' ')\"\n"
           "  echo \"own-session=$( [ \"$(ps -o sid= -p $$ | tr -d ' ')\" = \"$$\" ] && echo yes || echo no)\"\n"
           "} > \"$out.part\" && mv \"$out.part\" \"$out\"\n";
    fs::permissions(script, fs::perms::owner_all);
    return script;
  }

  // Polls every 10 ms for at most 10 seconds. If the file never appears the result is an empty
  // string, and it is the caller's own checks on the text that then fail.
  std::string wait_for(const fs::path& file) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir;
};

TEST_F(ProcessTest, TheProgramGetsItsArgumentsWholeItsFolderAndEnvironmentAndNothingElse) {
  // A descriptor of ours without close-on-exec must not reach the child.
  const int leaked = ::open((dir / "held").c_str(), O_CREAT | O_RDWR, 0600);
  // Numbers 0 to 2 are the standard streams, which a program has in any case, so the check below
  // needs a higher one.
  ASSERT_GE(leaked, 3);
  const fs::path report = dir / "out.txt";
  // The arguments would change if they passed through a shell or were joined and split again: one
  // has a blank, one has a quote and a backslash, and the last is empty.
  auto started = start_detached({.program = reporting_script(),
                                 .args = {"restore", "two words", "quote \" and \\ back", ""},
                                 .working_dir = dir / "work dir",
                                 .extra_env = {{"REPORT", report.string()}, {"TIVRA_TEST_EXTRA", "yes"}}});
  ::close(leaked);
  ASSERT_TRUE(started.ok()) << started.error().message();
  EXPECT_GT(*started, 0);
  const std::string text = wait_for(report);
  // One search for all four lines in a row checks their order as well, and the closing "[]" shows
  // that the empty argument arrived.
  EXPECT_NE(text.find("[restore]\n[two words]\n[quote \" and \\ back]\n[]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("cwd=" + (dir / "work dir").string() + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("extra=yes\n"), std::string::npos) << text;
  // 0, 1, 2 and the one the listing itself opens; never our descriptor.
  EXPECT_EQ(text.find(" " + std::to_string(leaked) + " "), std::string::npos) << text;
  EXPECT_NE(text.find("own-session=yes"), std::string::npos) << text;
}

TEST_F(ProcessTest, AMissingProgramIsAnErrorThatNamesIt) {
  // Once without a limit and once with one: when a supervisor stands between, the message must
  // still name the program that was asked for, and the failure must still reach the caller.
  for (std::optional<std::chrono::seconds> limit : {std::optional<std::chrono::seconds>{}, std::optional{5s}}) {
    auto started = start_detached({.program = dir / "tivra-recovery", .time_limit = limit});
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().message(),
              "could not start " + (dir / "tivra-recovery").string() + ": No such file or directory");
  }
}

// The supervisor ends a program that outlives its limit (one real second:
// timeout(1) keeps its own clock).
TEST_F(ProcessTest, AProgramPastItsTimeLimitIsEnded) {
  const fs::path script = dir / "hang.sh";
  const fs::path done = dir / "ended";
  // The script leaves its mark only when it receives TERM. A shell puts off a trap until its
  // foreground command ends, so the sleep runs in the background and the shell sits in wait, which
  // a signal interrupts at once.
  std::ofstream(script) << "#!/bin/sh\ntrap 'touch \"" << done.string() << "\"; exit 1' TERM\n"
                        << "sleep 60 & wait\n";
  fs::permissions(script, fs::perms::owner_all);
  auto started = start_detached({.program = script, .time_limit = 1s});
  ASSERT_TRUE(started.ok()) << started.error().message();
  (void)wait_for(done);
  // Unless TERM came, the file is missing when wait_for gives up after 10 seconds, well before the
  // sleep of 60 would end.
  EXPECT_TRUE(fs::exists(done));
}

TEST(BootTime, ReadFromTheBtimeLine) {
  // The line is found among others, wherever it stands in the text.
  EXPECT_EQ(parse_boot_time("cpu  1 2 3\nintr 5\nbtime 1734253200\nprocesses 9\n"), 1734253200);
  // A number with anything but digits in it is refused whole; 17 is not taken from "17x".
  EXPECT_EQ(parse_boot_time("btime 17x\n"), std::nullopt);
  EXPECT_EQ(parse_boot_time("cpu 1\n"), std::nullopt);
  EXPECT_EQ(parse_boot_time(""), std::nullopt);
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const auto boot = boot_time_seconds();
  ASSERT_TRUE(boot.has_value());
  // The real value differs from machine to machine, so the test only asks that the boot lies not
  // after the present.
  EXPECT_LE(*boot, now);
}

}  // namespace
}  // namespace tivra::platform
