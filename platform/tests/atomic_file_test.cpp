/*
 * Exercises write_file_atomic and read_file on real files, in a temporary folder whose name
 * carries the process id so that parallel runs stay apart.
 */
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tivra::platform {

TEST(AtomicFile, ReplacesWholeAndLeavesNoSibling) {
  const auto dir = std::filesystem::temp_directory_path() / ("tivra-atomic-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / "display-size.json";
  ASSERT_TRUE(write_file_atomic(path, "one").ok());
  // A sibling left by an interrupted write is simply overwritten.
  ASSERT_TRUE(write_file_atomic(dir / "display-size.json.partial", "stale", {.sibling_suffix = ".x"}).ok());
  ASSERT_TRUE(write_file_atomic(path, R"({"percent":110})", {.mode = 0600}).ok());
  EXPECT_EQ(*read_file(path), R"({"percent":110})");
  // The planted file can only be gone if the write took over that very name and moved it onto the
  // target.
  EXPECT_FALSE(std::filesystem::exists(dir / "display-size.json.partial"));
  bool missing = false;
  EXPECT_FALSE(read_file(dir / "nope", &missing).ok());
  EXPECT_TRUE(missing);
  // The parent folders are missing, and the write has to report that.
  EXPECT_FALSE(write_file_atomic(dir / "no" / "such" / "f", "x").ok());
  std::filesystem::remove_all(dir);
}

}  // namespace tivra::platform
