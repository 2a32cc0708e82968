// Helpers of the safe-update tests: a till's folders of its own per test
// (APPDATA and the registry store inside it), small file reads and writes,
// update-state fixtures, and the stand-in that records how it was started.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backup/src/copy.h"
#include "backup/src/layout.h"
#include "backup/src/manifest.h"
#include "backup/src/state_doc.h"
#include "backup/src/state_file.h"

namespace tivra::safe_update::testing {

namespace fs = std::filesystem;

inline void write_file(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

inline std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Waits (polling, bounded) until `check` holds; false when it never did.
inline bool eventually(const std::function<bool()>& check, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!check()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A till's home of its own: APPDATA points into it (so the registry store
// stays inside), the data folder is "<APPDATA>/com.grendlaft.tivra".
class TillHome {
 public:
  TillHome() {
    root_ = fs::temp_directory_path() / ("tivra-su-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(data());
    ::setenv("APPDATA", (root_ / "roaming").c_str(), 1);
  }
  ~TillHome() {
    ::unsetenv("APPDATA");
    fs::remove_all(root_);
  }
  TillHome(const TillHome&) = delete;
  TillHome& operator=(const TillHome&) = delete;

  const fs::path& root() const { return root_; }
  fs::path data() const { return root_ / "roaming" / "com.grendlaft.tivra"; }
  fs::path recovery() const { return backup::recovery_dir(data()); }
  fs::path state_file() const { return recovery() / "state.json"; }

  // The stand-in as recovery/tivra-recovery; its record is tivra-recovery.args.
  fs::path install_recovery_stand_in() const { return install_stand_in(recovery() / "tivra-recovery"); }
  fs::path install_stand_in(const fs::path& at) const {
    fs::create_directories(at.parent_path());
    fs::copy_file(fs::path(TIVRA_STAND_INS) / "record-args.sh", at, fs::copy_options::overwrite_existing);
    fs::permissions(at, fs::perms::owner_all);
    return at;
  }
  // The stand-in's record: its arguments, then "cwd=<folder>"; empty until it ran.
  static std::vector<std::string> record_of(const fs::path& program) {
    const fs::path args = program.string() + ".args";
    if (!eventually([&] { return fs::exists(args); })) return {};
    return lines_of(read_file(args));
  }

  void write_state(const backup::UpdateState& s) const { write_file(state_file(), backup::write_state_json(s)); }
  backup::UpdateState state() const { return backup::read_state(data()); }

 private:
  fs::path root_;
};

// A backup of `version` whose manifest saved the install folder's program
// "tivra": as it is now (`matching`), or with other content.
inline void write_backup_of(const TillHome& home, const std::string& version, bool matching) {
  const fs::path install = home.root() / "install";
  write_file(install / "tivra", "the program as installed");
  auto hash = backup::hash_file(install / "tivra");
  ASSERT_TRUE(hash.ok());
  backup::Manifest m;
  m.version = version;
  m.createdAt = backup::UtcTime{1'740'820'500, 0};
  m.installDir = install.string();
  m.files.push_back(backup::FileEntry{"install/tivra", hash->size, matching ? hash->sha256 : std::string(64, '0')});
  fs::create_directories(backup::backup_dir(home.data(), version));
  ASSERT_TRUE(backup::write_manifest(backup::backup_dir(home.data(), version), m));
}

inline backup::Pending pending_for(std::string target, std::uint32_t attempts = 0,
                                   backup::UtcTime started = {1'767'225'600, 0}) {
  return backup::Pending{"0.4.8", std::move(target), attempts, started, 1};
}

}  // namespace tivra::safe_update::testing
