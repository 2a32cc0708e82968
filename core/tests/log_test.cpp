/*
 * A real log folder is filled past its limits, then the file sizes, file count and record text are
 * checked. The test replaces the logger of the whole process.
 */
#include "core/log.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace tivra::log {

TEST(Log, RecordsCarryTargetAndFilesStayUnderTheCap) {
  // The process id keeps parallel runs apart; clearing the folder first stops leftovers from being
  // counted.
  const auto dir = std::filesystem::temp_directory_path() / ("tivra-log-test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(init({.folder = dir, .max_file_bytes = 40'000, .max_files = 3, .to_stdout = false}).ok());
  info("tivra_pos_lib::display_size", "hello");
  debug("tivra_pos_lib", "dropped below info");
  // At least 200,000 bytes of text against four files of 40,000, so rotation has to discard old
  // files.
  for (int i = 0; i < 2000; ++i) warn("webview", std::string(100, 'x'));
  flush();
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    ++files;
    EXPECT_LE(std::filesystem::file_size(entry.path()), 40'000u);
  }
  // The current file and three rotated ones.
  EXPECT_LE(files, 4u);
  std::ifstream in(dir / "tivra.log");
  std::stringstream text;
  text << in.rdbuf();
  // spdlog spells the level out in full, as `warning`.
  EXPECT_NE(text.str().find("warning"), std::string::npos);
  EXPECT_NE(text.str().find("[webview]"), std::string::npos);
  EXPECT_EQ(text.str().find("dropped below info"), std::string::npos);
  in.close();
  // Closes the log file first: Windows removes no file that is still open.
  ASSERT_TRUE(init({.to_stdout = false}).ok());
  std::filesystem::remove_all(dir);
}

}  // namespace tivra::log
