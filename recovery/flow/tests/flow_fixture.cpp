/*
 * Builds the till, the fake machine and the context that the flow's tests run on. TillWithBackup
 * writes a real backup first and changes the live data afterwards, so a restore has something to
 * undo. The context's callbacks and the fake platform stand in for the server, the sales database
 * and the installer, and tests steer them through plain members.
 */
#include "recovery/flow/tests/flow_fixture.h"

#include "backup/src/layout.h"
#include "backup/src/utc_time.h"
#include "pin_store/store.h"

namespace tivra::recovery::testing {

std::optional<std::string> FakePlatform::installed_version() const {
  std::lock_guard lock(mutex);
  return installed;
}

bool FakePlatform::till_running() const {
  std::lock_guard lock(mutex);
  return running;
}

// Returns whether the till is gone. With survives_kill set, `running` keeps its value, so a
// running till gives false as one that will not close would.
bool FakePlatform::kill_till(std::chrono::milliseconds) {
  std::lock_guard lock(mutex);
  calls.push_back("kill");
  if (!survives_kill) running = false;
  return !running;
}

Result<void> FakePlatform::start_till() {
  std::lock_guard lock(mutex);
  calls.push_back("start");
  running = true;
  return {};
}

// The file is not run; only its name is recorded. Setting installs_version to another version
// imitates an installer that leaves the wrong one.
Result<void> FakePlatform::run_installer(const path& installer) {
  std::lock_guard lock(mutex);
  calls.push_back("install " + installer.filename().string());
  installed = installs_version;
  return {};
}

void RecordingSink::publish(const Screen& screen) {
  {
    std::lock_guard lock(mutex_);
    screens_.push_back(screen);
  }
  // Notified after the lock is released, so a woken wait_for does not block on it at once.
  changed_.notify_all();
}

std::vector<Screen> RecordingSink::screens() {
  std::lock_guard lock(mutex_);
  return screens_;
}

Tree live_data(const stdfs::path& data) {
  Tree t = backup::testing::snapshot_tree(data);
  // Both folders hold the tool's own files, which a backup's data folder would not match.
  std::erase_if(t,
                [](const auto& kv) { return kv.first.starts_with("backups/") || kv.first.starts_with("recovery/"); });
  return t;
}

namespace {

constexpr std::int64_t dec14 = 1797206400;

// Reports the largest possible free space, so the real disk never decides a test.
backup::fs::SysError plenty(const stdfs::path&, std::uint64_t& free) {
  free = UINT64_MAX;
  return {};
}

}  // namespace

// The callbacks keep the raw `unsent` pointer, so its target must outlive the context. A test that
// changes the number changes the next count; a null pointer counts as zero.
ContextPtr make_context(std::shared_ptr<FakePlatform> platform, std::uint32_t* unsent) {
  auto c = std::make_shared<AppContext>();
  c->platform = std::move(platform);
  c->server_check = [](const std::string&) -> ServerCheck { return NoMinimum{}; };
  c->count_unsent_sales = [unsent](const path&) -> Result<std::uint32_t> { return unsent ? *unsent : 0u; };
  c->export_unsent_sales = [unsent](AppContext& ctx) -> Result<std::string> {
    if (unsent) *unsent = 0;  // the export hands the sales over, as the real one would leave them sent
    return (ctx.data_dir() / "unsent-sales").string();
  };
  return c;
}

TillWithBackup::TillWithBackup() {
  till = backup::testing::make_till_fixture(dir.path());
  backup::set_utc_clock([] { return backup::UtcTime{dec14, 0}; });
  backup::BackupRequest r{till.data, "0.4.8", plenty, backup::BackupReason::Installer, "https://r"};
  auto m = backup::write_backup(
      r, backup::BackupSources{std::nullopt, till.webview, std::nullopt,
                               backup::InstallerSourceFile{till.installer, backup::InstallerSource::Cache}});
  EXPECT_TRUE(m.ok()) << m.error().message();
  // Read back through the listing, so `saved` is what the flow itself will find.
  auto listed = backup::list_backups(till.data);
  EXPECT_TRUE(listed.ok() && listed->has_value());
  saved = std::move(**listed);
  backup::testing::write(till.data / "settings.json", "{\"size\": 90}");
  backup::testing::write(till.data / "new-in-0.4.9.txt", "new");
  // One hour after the backup, so that times written by a restore differ from the backup's own.
  backup::set_utc_clock([] { return backup::UtcTime{dec14 + 3600, 0}; });
  platform = std::make_shared<FakePlatform>(till.data);
  platform->webview = till.webview;
  context = make_context(platform, &unsent);
}

// File and manifest entry go together, since an entry without its file would fail verification.
// The manifest must name an installer, as its path is read unchecked.
void TillWithBackup::drop_backup_installer() {
  backup::Manifest m = saved.manifest;
  const std::string installer = *m.installer.path;
  std::erase_if(m.files, [&](const backup::FileEntry& e) { return e.path == installer; });
  stdfs::remove(backup::join_manifest_path(saved.dir, installer));
  EXPECT_TRUE(backup::write_manifest(saved.dir, m).ok());
  // Keeps the copy in memory in step with the manifest on disk.
  saved.manifest = m;
}

std::shared_ptr<offline_unlock::VerifierStore> verifier_with(const path& folder, const std::string& user,
                                                             const std::string& pin, std::int64_t created_ms) {
  auto store = std::make_shared<const platform::CredentialStore>(folder);
  auto account = std::make_shared<offline_unlock::CredentialAccount>(
      store, std::string(offline_unlock::recovery_verifier_account));
  // An empty pin stores nothing and gives an account without a new record.
  if (!pin.empty()) {
    offline_unlock::VerifierStore* stores[] = {account.get()};
    auto stored = offline_unlock::store_pin_verifier(stores, user, pin, created_ms, 1000);
    EXPECT_TRUE(stored.ok()) << stored.error().message();
  }
  return account;
}

}  // namespace tivra::recovery::testing
