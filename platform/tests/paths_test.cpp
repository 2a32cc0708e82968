/*
 * Checks the order in which environment variables decide the folders. Each step builds on the
 * variables the one before it left set, so the order matters.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace tivra::platform {

TEST(Paths, WindowsVariablesWinThenXdgThenHome) {
  ::setenv("HOME", "/home/u", 1);
  ::unsetenv("APPDATA");
  ::unsetenv("LOCALAPPDATA");
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("XDG_DATA_HOME", "relative/not/used", 1);
  EXPECT_EQ(app_data_dir().value_or("").string(), "/home/u/.config/com.grendlaft.tivra");
  // The relative XDG_DATA_HOME is passed over in favour of the default under HOME.
  EXPECT_EQ(app_log_dir().value_or("").string(), "/home/u/.local/share/com.grendlaft.tivra/logs");
  ::setenv("XDG_CONFIG_HOME", "/x/conf", 1);
  EXPECT_EQ(roaming_app_data().value_or("").string(), "/x/conf");
  ::setenv("APPDATA", "/t/roaming", 1);
  ::setenv("LOCALAPPDATA", "/t/local", 1);
  EXPECT_EQ(app_data_dir().value_or("").string(), "/t/roaming/com.grendlaft.tivra");
  EXPECT_EQ(app_log_dir().value_or("").string(), "/t/local/com.grendlaft.tivra/logs");
  ::unsetenv("HOME");
  ::unsetenv("APPDATA");
  ::unsetenv("XDG_CONFIG_HOME");
  // LOCALAPPDATA is still set here, but it does not stand in for the roaming folder.
  EXPECT_FALSE(app_data_dir().has_value());
}

}  // namespace tivra::platform
