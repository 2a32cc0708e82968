/*
 * Checks the saving of downloads from the page's command down to the bytes on disk, then the
 * naming and Base64 rules on their own. The fixture registers the command with a folder function
 * that reads folder_ at each call, so a test can move the folder or take it away between saves.
 * The test with several threads calls save_download directly and does not go through the command.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "downloads/commands.h"
#include "downloads/downloads.h"
#include "kernel/tests/fake_shell.h"

namespace tivra::till {
namespace {

namespace fs = std::filesystem;
using downloads::decode_base64;
using downloads::safe_file_name;

// Opened as binary so that no line end is translated. A file that cannot be opened reads as empty
// text.
std::string read_all(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class DownloadCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("tivra-downloads-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_);
    // Not created here: the first save has to make it.
    folder_ = home_ / "Downloads";
    register_download_commands(table_, [this] { return folder_; });
  }
  void TearDown() override { fs::remove_all(home_); }

  // The name goes into the JSON unescaped, so one with a quote or backslash would break the call;
  // such names are tested on safe_file_name directly.
  Answer save(const std::string& name, const std::string& base64, const std::string& window = "main") {
    return app_.call(table_, "save_download", fmt::format(R"({{"fileName":"{}","data":"{}"}})", name, base64), window);
  }

  fs::path home_;
  std::optional<fs::path> folder_;
  CommandTable table_;
  testing::TestApp app_;
};

TEST_F(DownloadCommandTest, KeepsTheBytesInTheFolderAndNeverReplacesAFileThere) {
  // "\xEF\xBB\xBFa,b\r\n\x00\xFF": a byte order mark, a CSV line, a NUL and a high byte.
  const std::string base64 = "77u/YSxiDQoA/w==";
  const Answer first = save("sales-2026-01.csv", base64);
  ASSERT_TRUE(first.ok) << first.text;
  EXPECT_EQ(first.text, R"({"fileName":"sales-2026-01.csv"})");
  // The plain name is taken by now, so the link to it fails and the next candidate, number 1, is
  // used.
  const Answer second = save("sales-2026-01.csv", base64);
  ASSERT_TRUE(second.ok) << second.text;
  EXPECT_EQ(second.text, R"({"fileName":"sales-2026-01 (1).csv"})");
  const std::string bytes = std::string("\xEF\xBB\xBF") + "a,b\r\n" + '\0' + "\xFF";
  EXPECT_EQ(read_all(*folder_ / "sales-2026-01.csv"), bytes);
  EXPECT_EQ(read_all(*folder_ / "sales-2026-01 (1).csv"), read_all(*folder_ / "sales-2026-01.csv"));
  // Only the two exports are left: the bytes' own working name is gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(*folder_), fs::directory_iterator()), 2);
}

TEST_F(DownloadCommandTest, ANameThatReachesOutsideTheFolderStaysInIt) {
  // Each slash becomes a dash, giving "..-..-outside.csv", and then the leading dots are trimmed.
  const Answer a = save("../../outside.csv", "YQ==");
  ASSERT_TRUE(a.ok) << a.text;
  EXPECT_EQ(a.text, R"({"fileName":"-..-outside.csv"})");
  EXPECT_TRUE(fs::exists(*folder_ / "-..-outside.csv"));
  // Two levels above Downloads is the parent of home_, where the name as given would have led.
  EXPECT_FALSE(fs::exists(home_.parent_path() / "outside.csv"));
}

TEST_F(DownloadCommandTest, RefusesWhatItCannotKeepByKind) {
  struct Row {
    const char* why;
    std::function<void()> arrange;
    std::string name;
    std::string base64;
    std::string window;
    std::string code;
  };
  // The rows run in order and what one arranges lasts: folder_ stays empty after the third row
  // until the fourth sets it again. "not base64!" has 11 characters, which is no multiple of four.
  // The window is refused before the save function runs, as that function never looks at it.
  const Row rows[] = {
      {"not Base64", [] {}, "a.csv", "not base64!", "main", command_code::invalid_args},
      {"another window", [] {}, "a.csv", "YQ==", "customer-display", command_code::not_allowed},
      {"no profile folder", [this] { folder_.reset(); }, "a.csv", "YQ==", "main", downloads::download_code::no_folder},
      {"a folder that is a file",
       [this] {
         folder_ = home_ / "blocked";
         std::ofstream(*folder_) << "x";
       },
       "a.csv", "YQ==", "main", downloads::download_code::failed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    row.arrange();
    const Answer a = save(row.name, row.base64, row.window);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.code, row.code) << a.text;
  }
}

TEST_F(DownloadCommandTest, SavesOfOneNameAtOnceEachKeepAFileOfTheirOwn) {
  constexpr int saves = 8;
  // Sized before the threads start, and each thread writes its own element, so no lock is needed.
  std::vector<std::string> kept(saves);
  std::vector<std::thread> threads;
  for (int i = 0; i < saves; ++i)
    threads.emplace_back([&, i] {
      auto saved = downloads::save_download(*folder_, "report.csv", std::to_string(i));
      kept[i] = saved ? *saved : "error: " + saved.error().message();
    });
  for (auto& thread : threads) thread.join();
  std::set<std::string> names(kept.begin(), kept.end());
  EXPECT_EQ(names.size(), std::size_t(saves));
  // A name of one's own is not enough: the file under it must also hold the bytes of the save that
  // was given that name.
  for (int i = 0; i < saves; ++i) EXPECT_EQ(read_all(*folder_ / kept[i]), std::to_string(i)) << kept[i];
}

TEST(DownloadNames, KeepOnlyAPlainNameOfTheFolder) {
  const std::string long_stem(300, 'a');
  std::string arabic_stem;
  for (int i = 0; i < 100; ++i) arabic_stem += "\xD8\xAA";  // "ت", two bytes each
  struct Row {
    std::string given;
    std::string kept;
  };
  // The cap is 150 bytes with the extension: ".xlsx" leaves 145 for the stem, and ".csv" leaves
  // 146, which is 73 whole two-byte letters. COM10 is kept because device names have a single
  // digit, and the check for them ignores case and extension.
  const Row rows[] = {
      {"report.csv", "report.csv"},
      {"C:\\Windows\\x.csv", "C--Windows-x.csv"},
      {"a<b>c:d\"e|f?g*h.xlsx", "a-b-c-d-e-f-g-h.xlsx"},
      {"line\nbreak\ttab.csv", "line-break-tab.csv"},
      {"invoice\xE2\x80\xAE"
       "vsc.exe",
       "invoice-vsc.exe"},  // a right-to-left override
      {".hidden.csv", "hidden.csv"},
      {"trailing. . ", "trailing"},
      {"con.csv", "_con.csv"},
      {"COM1", "_COM1"},
      {"COM10.csv", "COM10.csv"},
      {"   ", "download"},
      {"...", "download"},
      {"\xD8\xAA\xD9\x82\xD8\xB1\xD9\x8A\xD8\xB1.csv", "\xD8\xAA\xD9\x82\xD8\xB1\xD9\x8A\xD8\xB1.csv"},
      {long_stem + ".xlsx", std::string(145, 'a') + ".xlsx"},
      {arabic_stem + ".csv", arabic_stem.substr(0, 146) + ".csv"},
  };
  for (const Row& row : rows) EXPECT_EQ(safe_file_name(row.given), row.kept) << row.given;
  // The number goes before the last dot, so "a.b" is the stem here.
  EXPECT_EQ(downloads::numbered_name("a.b.csv", 3), "a.b (3).csv");
  EXPECT_EQ(downloads::numbered_name("README", 1), "README (1)");
}

TEST(DownloadBase64, DecodesOnlyStrictBase64) {
  EXPECT_EQ(decode_base64(""), "");
  EXPECT_EQ(decode_base64("Zg=="), "f");
  EXPECT_EQ(decode_base64("Zm8="), "fo");
  EXPECT_EQ(decode_base64("Zm9vYmFy"), "foobar");
  // In turn: a length that is no multiple of four, a third padding sign, padding before the last
  // group, a character outside the alphabet, and a blank.
  for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9v!A==", "Zm 9"})
    EXPECT_EQ(decode_base64(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace tivra::till
