/*
 * Checks that the folder lookups follow the process's environment variables. The one case sets
 * them through the system's wide call, compares the lookups with paths built from the same parts,
 * then tries an overlong value and finally deletes two of them. The steps share one environment,
 * so each expectation depends on the settings made just before it.
 */
#include "platform/paths.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/tests/windows/test_folder.h"

namespace tivra::platform {

TEST(WindowsPaths, FoldersComeWholeFromTheWideVariables) {
  const std::filesystem::path roaming = std::filesystem::path(u8"C:\\users\\") / testing::arabic_words / "AppData";
  // Another drive than the roaming folder, so a mix-up of the two variables shows.
  const std::filesystem::path local = std::filesystem::path(u8"D:\\") / testing::arabic_words / "Local";
  ::SetEnvironmentVariableW(L"APPDATA", roaming.c_str());
  ::SetEnvironmentVariableW(L"LOCALAPPDATA", local.c_str());
  ::SetEnvironmentVariableW(L"USERPROFILE", L"C:\\users\\x");
  EXPECT_EQ(app_data_dir().value_or("").native(), (roaming / app_identifier).native());
  EXPECT_EQ(app_log_dir().value_or("").native(), (local / app_identifier / "logs").native());
  EXPECT_EQ(user_profile().value_or("").native(), L"C:\\users\\x");
  // The UTF-8 text of the folder is the letters themselves.
  EXPECT_EQ(app_data_dir()->u8string().find(testing::arabic_words), std::size_t{9});

  // A value longer than MAX_PATH is read whole.
  const std::wstring long_folder = L"C:\\" + std::wstring(400, L'a');
  ::SetEnvironmentVariableW(L"APPDATA", long_folder.c_str());
  // 3 + 400 = 403 characters, well past the 260 of MAX_PATH.
  EXPECT_EQ(roaming_app_data().value_or("").native(), long_folder);

  ::SetEnvironmentVariableW(L"APPDATA", nullptr);
  ::SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
  // USERPROFILE is still set here, and must not be used to make up a folder.
  EXPECT_FALSE(app_data_dir().has_value());
  EXPECT_FALSE(app_log_dir().has_value());
}

}  // namespace tivra::platform
