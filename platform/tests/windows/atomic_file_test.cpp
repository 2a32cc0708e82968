#include "platform/atomic_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/tests/windows/test_folder.h"

namespace tivra::platform {

TEST(WindowsAtomicFile, ReplacesWholeInAWideFolderAndLeavesNoSibling) {
  testing::TestFolder dir("atomic");
  const auto path = dir / "display size.json";
  ASSERT_TRUE(write_file_atomic(path, "one").ok());
  EXPECT_EQ(*read_file(path), "one");
  // A sibling left by an interrupted write is simply overwritten.
  ASSERT_TRUE(write_file_atomic(dir / "display size.json.partial", "stale", {.sibling_suffix = ".x"}).ok());
  ASSERT_TRUE(write_file_atomic(path, std::string("two\0three", 9)).ok());
  EXPECT_EQ(*read_file(path), std::string("two\0three", 9));
  EXPECT_FALSE(std::filesystem::exists(dir / "display size.json.partial"));
  EXPECT_TRUE(sync_dir(dir.path()).ok());
}

TEST(WindowsAtomicFile, FailuresAreReportedAndLeaveTheOldFile) {
  testing::TestFolder dir("atomic errors");
  bool missing = false;
  EXPECT_FALSE(read_file(dir / "nope", &missing).ok());
  EXPECT_TRUE(missing);
  EXPECT_FALSE(read_file(dir / "no" / "such" / "f", &missing).ok());
  EXPECT_TRUE(missing);
  EXPECT_FALSE(write_file_atomic(dir / "no" / "such" / "f", "x").ok());
  EXPECT_FALSE(sync_dir(dir / "no such folder").ok());

  // A file another program holds open without sharing cannot be replaced:
  // the write fails, the old content stays and no sibling is left.
  const auto path = dir / "held.json";
  ASSERT_TRUE(write_file_atomic(path, "kept").ok());
  HANDLE holder = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  auto written = write_file_atomic(path, "lost");
  ::CloseHandle(holder);
  EXPECT_FALSE(written.ok());
  EXPECT_EQ(*read_file(path), "kept");
  EXPECT_FALSE(std::filesystem::exists(dir / "held.json.partial"));
}

}  // namespace tivra::platform
