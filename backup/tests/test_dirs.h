// Helpers of the backup library's tests: a fresh folder per test, small
// file writing and reading, and a tree comparison.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tivra::backup::testing {

// A new empty folder under the system's temporary folder, removed with the
// object; APPDATA points into it so the registry store stays inside.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view rel) const { return path_ / rel; }

 private:
  std::filesystem::path path_;
};

void write(const std::filesystem::path& file, std::string_view bytes);
std::string read(const std::filesystem::path& file);

// Every plain file below `root` with its content, keyed by '/'-joined
// relative path; links are listed with the content "-> target".
std::map<std::string, std::string> snapshot_tree(const std::filesystem::path& root);

std::string sha256_of(std::string_view bytes);

// A till's folders as a backup finds them: the data folder (with the
// database and its side files, the store, the recovery folder, a link and a
// FIFO), a web view folder with caches at two depths, an install folder and
// an installer.
struct TillFixture {
  std::filesystem::path data, webview, install, installer, outside;
};
TillFixture make_till_fixture(const std::filesystem::path& root);
// The same folders' names, without making them.
TillFixture till_fixture_paths(const std::filesystem::path& root);

#if defined(_WIN32)
// Another process for a test, on Windows, which has no fork: this test
// program again with only the cases `filter` names, and the variables
// given; answers its exit code (a killed child's is the code it was killed
// with).
int run_cases_in_child(std::string_view filter, const std::vector<std::pair<std::string, std::string>>& variables);
// In such a child, the value of a variable the parent gave; none in an
// ordinary run, where the child's cases skip themselves.
std::optional<std::string> child_variable(std::string_view name);
#endif

}  // namespace tivra::backup::testing
