// The till program started for real (in bridge mode, so no display is
// needed): a start that cannot open its logo cache ends with 101 and says why.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

TEST(StartUp, AnUncreatableLogoCacheFolderEndsTheStartWith101) {
  const fs::path root = fs::temp_directory_path() / ("tivra-startup-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "roaming/com.grendlaft.tivra");
  std::ofstream(root / "roaming/com.grendlaft.tivra/cache") << "a file where the folder should be";
  const std::string command = "APPDATA=" + (root / "roaming").string() + " LOCALAPPDATA=" + (root / "local").string() +
                              " XDG_RUNTIME_DIR=" + root.string() + " timeout 20 " TIVRA_BINARY " --bridge 2>&1";
  FILE* out = ::popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  std::array<char, 4096> buf{};
  while (std::fgets(buf.data(), buf.size(), out)) text += buf.data();
  const int status = ::pclose(out);
  ASSERT_TRUE(WIFEXITED(status)) << text;
  EXPECT_EQ(WEXITSTATUS(status), 101) << text;
  EXPECT_NE(text.find("failed to initialise logo cache"), std::string::npos) << text;
  fs::remove_all(root);
}

}  // namespace
