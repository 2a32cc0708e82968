#include "platform/file_lock.h"

#include <windows.h>

#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/tests/windows/test_folder.h"

namespace tivra::platform {

namespace {

constexpr const wchar_t* child_variable = L"TIVRA_LOCK_TEST_PATH";

// Runs this test program again with only the child's case, which tries the
// lock at the path in the variable; answers the child's exit code.
DWORD run_child(const std::filesystem::path& lock_path) {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=WindowsFileLockChild.*";
  ::SetEnvironmentVariableW(child_variable, lock_path.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  const BOOL started =
      ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child);
  ::SetEnvironmentVariableW(child_variable, nullptr);
  if (!started) return 1000;
  ::WaitForSingleObject(child.hProcess, 60'000);
  DWORD code = 1001;
  ::GetExitCodeProcess(child.hProcess, &code);
  ::CloseHandle(child.hThread);
  ::CloseHandle(child.hProcess);
  return code;
}

}  // namespace

// The other program's side: fails (exit code 1) unless the lock is held
// elsewhere. Skipped when run as one of the suite's own cases.
TEST(WindowsFileLockChild, FindsTheLockHeldElsewhere) {
  wchar_t path[32768];
  if (::GetEnvironmentVariableW(child_variable, path, 32768) == 0) GTEST_SKIP() << "run by the parent case only";
  FileLock::Attempt attempt{};
  auto lock = FileLock::try_lock(std::filesystem::path(path), &attempt);
  ASSERT_TRUE(lock.ok());
  EXPECT_EQ(attempt, FileLock::Attempt::held_elsewhere);
}

TEST(WindowsFileLock, OneHolderAtATimeAcrossProcessesAndReleasedOnDrop) {
  testing::TestFolder dir("lock");
  const auto path = dir / "app.lock";
  FileLock::Attempt attempt{};
  {
    auto first = FileLock::try_lock(path, &attempt);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(attempt, FileLock::Attempt::acquired);
    EXPECT_TRUE(first->held());
    auto second = FileLock::try_lock(path, &attempt);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(attempt, FileLock::Attempt::held_elsewhere);
    EXPECT_FALSE(second->held());
    EXPECT_EQ(run_child(path), 0u);
  }
  auto again = FileLock::try_lock(path, &attempt);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(attempt, FileLock::Attempt::acquired);
  again->release();
  EXPECT_FALSE(again->held());
  EXPECT_NE(run_child(path), 0u) << "the child found the lock held after it was released";
}

TEST(WindowsFileLock, UnopenableFileIsAnError) {
  testing::TestFolder dir("lock error");
  FileLock::Attempt attempt{};
  EXPECT_FALSE(FileLock::try_lock(dir / "no such folder" / "app.lock", &attempt).ok());
}

}  // namespace tivra::platform
