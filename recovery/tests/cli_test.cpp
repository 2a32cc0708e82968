// The command line: the Windows splitting of one line, and the reading of
// arguments into a command, each refusal with its exact message.
#include <gtest/gtest.h>

#include "recovery/src/cli.h"

namespace tivra::recovery {
namespace {

// `line` is the raw text as the splitter sees it, after C++ has undone its own escapes: the source
// "p a\\\"b" reaches it as p a\"b, with one backslash before the quote.
struct SplitCase {
  const char* line;
  std::vector<std::string> args;
};

TEST(SplitCommandLine, FollowsTheWindowsRulesForQuotesAndBackslashes) {
  const SplitCase cases[] = {
      {"", {"C:\\self.exe"}},
      {"tivra-recovery.exe", {"tivra-recovery.exe"}},
      {"\"C:\\Program Files\\T\\tivra-recovery.exe\" restore", {"C:\\Program Files\\T\\tivra-recovery.exe", "restore"}},
      // The program name knows no escapes: a backslash before a quote stays.
      {"C:\\a\\\"b c\" d", {"C:\\a\\b c", "d"}},
      {"p  a\t\tb   ", {"p", "a", "b"}},
      {"p \"a b\" c", {"p", "a b", "c"}},
      {"p a\\\\b", {"p", "a\\\\b"}},        // backslashes not before a quote are literal
      {"p a\\\"b", {"p", "a\"b"}},          // one backslash: a literal quote
      {"p a\\\\\"b c\"", {"p", "a\\b c"}},  // two: one backslash, the quote opens
      {"p a\\\\\\\"b", {"p", "a\\\"b"}},    // three: one backslash and a literal quote
      {"p \"a\"\"b\"", {"p", "a\"b"}},      // two quotes inside quotes give one
      {"p \"\"", {"p", ""}},                // a final "" is an empty argument
      {"p \"\" x", {"p", "", "x"}},
      {"p \"unclosed arg", {"p", "unclosed arg"}},
      {"p x\"", {"p", "x"}},
  };
  // The second argument is the program path used when the line is empty. Only the first row
  // expects it back; the other rows bring a program name of their own.
  for (const auto& c : cases) EXPECT_EQ(split_command_line(c.line, "C:\\self.exe"), c.args) << c.line;
}

// parse_arguments expects the program name as its first element, so the tables can list only what
// follows it. The list is taken by value, and the insertion leaves the table's row as it was.
std::vector<std::string> with_program(std::vector<std::string> rest) {
  rest.insert(rest.begin(), "tivra-recovery");
  return rest;
}

// A refusal fails the test with its text and gives back a default Command, so the loop over the
// table goes on to the next row. A row that expects the default still fails, by the check on ok().
Command parsed(std::vector<std::string> rest) {
  auto result = parse_arguments(with_program(std::move(rest)));
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().text);
  return result.ok() ? result.value() : Command{};
}

// The opposite of parsed: an accepted line fails the test and gives an empty string, which equals
// none of the expected messages.
std::string refusal(std::vector<std::string> rest) {
  auto result = parse_arguments(with_program(std::move(rest)));
  EXPECT_FALSE(result.ok());
  return result.ok() ? "" : result.error().text;
}

TEST(ParseArguments, ReadsEachCommandWithItsOptionsAndDefaults) {
  struct Case {
    std::vector<std::string> args;
    // The whole command is compared, so an option that should have stayed unset is checked as
    // well. RestoreCommand's values stand in the order process id, reason, detail, yes.
    Command expected;
  };
  // Without a command word the options are read as the window's. In restore an unknown option is
  // passed over, and a word after it goes with it: "--unknown x" is accepted, though a stray word
  // after --yes is refused. The two long numbers are the largest that 32 and 64 bits hold, and an
  // empty --version counts as given.
  const Case cases[] = {
      {{}, WindowCommand{}},
      {{"--reason", "failed-start"}, WindowCommand{OpenReason::FailedStart, std::nullopt, std::nullopt}},
      {{"window", "--reason", "shift-at-launch", "--error-file", "/tmp/e.txt", "--lang", "AR-dz"},
       WindowCommand{OpenReason::ShiftAtLaunch, std::filesystem::path("/tmp/e.txt"), Lang::Ar}},
      {{"window", "--reason", "user", "--reason", "failed-start"}, WindowCommand{}},  // the first one counts
      {{"window", "--reason", "failed-install"}, WindowCommand{OpenReason::FailedInstall, std::nullopt, std::nullopt}},
      {{"status", "--json"}, StatusCommand{}},
      {{"export"}, ExportCommand{}},
      {{"restore", "--wait-pid", "+42", "--reason", "start_failed", "--detail", "--yes"},
       RestoreCommand{42, "start_failed", "--yes", false}},  // a value that begins with "--" is still a value
      {{"restore", "--yes", "--resume"}, RestoreCommand{std::nullopt, std::nullopt, std::nullopt, true}},
      {{"restore", "--reason", "anything", "--unknown", "x"},
       RestoreCommand{std::nullopt, "anything", std::nullopt, false}},
      {{"restore", "--wait-pid", "4294967295", "--yes"}, RestoreCommand{4294967295u, std::nullopt, std::nullopt, true}},
      {{"watch", "--version", "1.4.0"}, WatchCommand{"1.4.0", std::nullopt, 120}},
      {{"watch", "--timeout", "0", "--installer-pid", "7", "--version", ""}, WatchCommand{"", 7, 0}},
      {{"watch", "--version", "1", "--timeout", "18446744073709551615"}, WatchCommand{"1", std::nullopt, UINT64_MAX}},
      {{"backup", "--reason", "app-update", "--old-version", "", "--new-version", "0.5.0", "--install-dir", "/opt/t",
        "--this-installer", "/tmp/setup.exe"},
       BackupCommand{"app-update", "", "0.5.0", std::filesystem::path("/opt/t"),
                     std::filesystem::path("/tmp/setup.exe")}},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(parsed(c.args), c.expected) << joined;
  }
}

TEST(ParseArguments, RefusesWithTheMessageForEachMistake) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The words are matched exactly, capitals included, and the window command refuses "revert"
  // although restore takes it. The timeout ending in 616 is one more than 64 bits hold: it must be
  // refused, not wrapped round to 0.
  const Case cases[] = {
      {{"window", "--reason", "revert"}, "unknown reason revert"},
      {{"--reason", "Failed-Start"}, "unknown reason Failed-Start"},
      {{"restore"}, "restore needs --reason or --yes"},
      {{"restore", "--reason"}, "--reason needs a value"},
      {{"restore", "--yes", "--detail"}, "--detail needs a value"},
      {{"restore", "--yes", "stray"}, "unexpected argument stray"},
      {{"restore", "--yes", "-x"}, "unexpected argument -x"},
      {{"repair"}, "unknown command repair"},
      {{"Status"}, "unknown command Status"},
      {{"-"}, "unknown command -"},
      {{"watch"}, "watch needs --version"},
      {{"watch", "--timeout", "5"}, "watch needs --version"},
      {{"watch", "--version", "1", "--timeout", "18446744073709551616"},
       "--timeout 18446744073709551616 is not a number of seconds"},
      {{"watch", "--version", "1", "--timeout", "-1"}, "--timeout -1 is not a number of seconds"},
      {{"watch", "--version", "1", "--installer-pid", "1x"}, "--installer-pid 1x is not a process id"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.args), c.message);
  // 4294967296 is one past the largest process id accepted above and would become 0 if cut to 32
  // bits. A lone sign has no digits, though "+42" is accepted, and neither a leading space nor
  // trailing letters are passed over.
  for (const char* pid : {"-1", "", "+", "-", "4294967296", "1x", " 1", "0x10"})
    EXPECT_EQ(refusal({"restore", "--yes", "--wait-pid", pid}),
              std::string("--wait-pid ") + pid + " is not a process id");
}

TEST(ParseLanguage, TakesTheFirstTwoBytesWithoutRegardToCase) {
  // Only ar and fr are told apart; other codes, and those too short, fall back to English. In
  // "a\xC3\xA9" the second byte is the first half of a two-byte character, so the cut would split
  // it; in "ar\xC3\xA9" the cut falls just before that character.
  const std::pair<const char*, Lang> cases[] = {
      {"ar", Lang::Ar},
      {"AR-SA", Lang::Ar},
      {"fr_CA.UTF-8", Lang::Fr},
      {"Fr", Lang::Fr},
      {"en-GB", Lang::En},
      {"de", Lang::En},
      {"a", Lang::En},
      {"", Lang::En},
      {"\xC3\xA9", Lang::En},
      // The two bytes must end on a character boundary.
      {"a\xC3\xA9", Lang::En},
      {"ar\xC3\xA9", Lang::Ar},
  };
  for (const auto& [code, lang] : cases) EXPECT_EQ(parse_language(code), lang) << code;
}

// Three different failures of a start open the window with the same reason. The restore flow
// therefore gets the exact FailureReason beside it when it runs automatically, or a failed
// migration could not be told from a crash.
TEST(OpenReasonFor, MapsTheTillsReasonWords) {
  using backup::FailureReason;
  EXPECT_EQ(open_reason_for(std::nullopt), OpenReason::User);
  EXPECT_EQ(open_reason_for(FailureReason::FirstStartFailed), OpenReason::FailedStart);
  EXPECT_EQ(open_reason_for(FailureReason::StartFailed), OpenReason::FailedStart);
  EXPECT_EQ(open_reason_for(FailureReason::MigrationFailed), OpenReason::FailedStart);
  EXPECT_EQ(open_reason_for(FailureReason::InstallFailed), OpenReason::FailedInstall);
  EXPECT_EQ(open_reason_for(FailureReason::Revert), OpenReason::Revert);
}

}  // namespace
}  // namespace tivra::recovery
