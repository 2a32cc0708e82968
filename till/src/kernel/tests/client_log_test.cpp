/*
 * Checks the path of a page's log message from its level word and text to the log file. The first
 * two tests call the level and text helpers directly. The last one sends the message through a
 * command table and a fake application, then reads the file back to see what was written.
 */
#include "kernel/client_log.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "kernel/tests/fake_shell.h"

namespace tivra::till {
namespace {

TEST(ClientLog, LevelsAreExactAndCaseSensitive) {
  EXPECT_EQ(client_log_level("warn"), log::Level::warn);
  EXPECT_EQ(client_log_level("error"), log::Level::error);
  for (const char* other : {"WARN", "Warn", "info", "debug", "", "warning"})
    EXPECT_EQ(client_log_level(other), log::Level::info) << other;
}

TEST(ClientLog, CutAtCodePointsAndControlsEscaped) {
  const std::string four = "\xf0\x9f\x98\x80";
  std::string long_four;
  for (int i = 0; i < 4000; ++i) long_four += four;
  EXPECT_EQ(client_log_text(long_four).size(), 16000u);  // 4,000 four-byte characters stay whole
  // The limit counts characters, not bytes: 4,001 one-byte letters lose one, while the 4,000 emoji
  // above keep all 16,000 bytes.
  EXPECT_EQ(client_log_text(std::string(4001, 'a')).size(), 4000u);
  EXPECT_EQ(client_log_text("a\nFAKE INFO [x] y\r\x1b[31m"), "a\\nFAKE INFO [x] y\\r\\x1b[31m");
}

TEST(ClientLog, RecordReachesTheLogUnderWebview) {
  // The process id keeps runs side by side out of each other's folder; a leftover under the same
  // id is removed first.
  const auto dir = std::filesystem::temp_directory_path() / ("tivra-clientlog-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(log::init({.folder = dir, .to_stdout = false}).ok());
  testing::TestApp t;
  CommandTable table;
  register_client_log_commands(table);
  EXPECT_EQ(t.call(table, "log_client_event", R"({"level":"warn","message":"page says hi","x":1})").text, "null");
  const Answer missing = t.call(table, "log_client_event", R"({"level":"warn"})");
  EXPECT_EQ(
      missing.text,
      "invalid args `message` for command `log_client_event`: command log_client_event missing required key message");
  // Flushed before the file is opened, so that the search doesn't run ahead of the write.
  log::flush();
  std::ifstream in(dir / "tivra.log");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("warning [webview] page says hi"), std::string::npos) << text.str();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tivra::till
