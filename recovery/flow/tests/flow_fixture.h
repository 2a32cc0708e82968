// What the flow's tests share: a till's data folder with one backup of 0.4.8
// (made by the backup library from the backup tests' fixture) and live data
// that 0.4.9 changed since; a stand-in machine that records what the flow
// asks of it; and a sink that keeps every screen and lets a test wait for
// the one a flow thread ends on.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "backup/src/listing.h"
#include "backup/src/writer.h"
#include "backup/tests/test_dirs.h"
#include "pin_store/credential_account.h"
#include "recovery/flow/context.h"

namespace tivra::recovery::testing {

namespace stdfs = std::filesystem;
using Tree = std::map<std::string, std::string>;

class FakePlatform : public Platform {
 public:
  explicit FakePlatform(path data) : data_(std::move(data)) {}
  path data_dir() const override { return data_; }
  std::optional<path> local_data_dir() const override { return webview; }
  std::optional<std::string> installed_version() const override;
  bool till_running() const override;
  bool kill_till(std::chrono::milliseconds) override;
  Result<void> run_installer(const path& installer) override;
  Result<void> start_till() override;
  bool wait_for_exit(std::uint32_t, std::chrono::milliseconds) override { return true; }
  path documents_dir() const override { return data_ / "Documents"; }
  std::optional<path> current_exe() const override { return exe; }

  mutable std::mutex mutex;
  std::optional<std::string> installed = "0.4.9";
  std::string installs_version = "0.4.8";  // what running an installer leaves installed
  std::optional<path> webview;
  std::optional<path> exe = path("/opt/tivra/tivra-recovery");
  bool running = false;
  bool survives_kill = false;
  std::vector<std::string> calls;  // "kill", "start", "install <file name>"

 private:
  path data_;
};

class RecordingSink : public ScreenSink {
 public:
  void publish(const Screen& screen) override;
  std::vector<Screen> screens();
  // The first screen published since `from` for which `pred` holds; fails
  // the test after 60 s (a flow thread that never ends).
  template <class Pred>
  Screen wait_for(Pred pred, std::size_t from = 0);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Screen> screens_;
};

template <class Pred>
Screen RecordingSink::wait_for(Pred pred, std::size_t from) {
  std::unique_lock lock(mutex_);
  std::size_t seen = from;
  Screen found = screens::Checking{};
  const bool ok = changed_.wait_for(lock, std::chrono::seconds(60), [&] {
    for (; seen < screens_.size(); ++seen)
      if (pred(screens_[seen])) {
        found = screens_[seen];
        return true;
      }
    return false;
  });
  EXPECT_TRUE(ok) << "no such screen was published";
  return found;
}

template <class S>
bool is(const Screen& s) {
  return std::holds_alternative<S>(s);
}

// The live data folder without the store and the recovery folder.
Tree live_data(const stdfs::path& data);

class TillWithBackup {
 public:
  TillWithBackup();
  // Takes the installer out of the backup (file and manifest entry), so the
  // installer cache is all that is left.
  void drop_backup_installer();
  backup::testing::TempDir dir;
  backup::testing::TillFixture till;
  backup::SavedBackup saved;
  std::shared_ptr<FakePlatform> platform;
  ContextPtr context;
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
  std::uint32_t unsent = 0;
};

// A fresh context on the platform: no PIN store, no unsent sales, a server
// that accepts every version.
ContextPtr make_context(std::shared_ptr<FakePlatform> platform, std::uint32_t* unsent = nullptr);

// The recovery verifier of a credential store kept in `folder`, holding a
// record of `user` with `pin` made at `created_ms` (few rounds, for speed).
std::shared_ptr<offline_unlock::VerifierStore> verifier_with(const path& folder, const std::string& user,
                                                             const std::string& pin, std::int64_t created_ms);

}  // namespace tivra::recovery::testing
