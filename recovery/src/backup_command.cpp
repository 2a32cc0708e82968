/*
 * Decides whether the installed version can be saved before an update, and saves it when it can.
 * One BackupRun carries the run: its checks answer an empty optional to go on or a finished report
 * to stop, and run() returns the first report it gets. Skips, refusals and successes alike leave
 * through finish(), which reads the installer and size fields as they stand at that moment, so
 * they are filled in as the run learns them. A running till is stopped before the restore journal
 * is judged and before data is copied.
 */
#include "recovery/src/backup_command.h"

#include <chrono>
#include <cstdlib>
#include <numeric>

#include <fmt/format.h>

#include "backup/src/journal.h"
#include "backup/src/layout.h"
#include "backup/src/listing.h"
#include "backup/src/state_file.h"
#include "backup/src/utc_time.h"
#include "recovery/src/version.h"

namespace tivra::recovery {

namespace {

namespace stdfs = std::filesystem;
using backup::BackupReport;
using namespace std::chrono_literals;

// The limit handed to kill_till. If the till has not ended by then, the command refuses with
// till_running and saves nothing.
constexpr auto till_end_wait = 10s;
constexpr const char* restore_variable = "TIVRA_RECOVERY_RESTORE";
constexpr const char* unfinished_restore = "a restore of this till has not finished: open Tivra Recovery";

// These values leave in the report's exitCode, which the backup command also returns as its own
// result. A skip uses ok too, so 0 does not prove that a backup was made; the report's result word
// tells that.
enum Code : std::int32_t {
  ok = 0,
  bad_arguments = 1,
  no_installer = 7,
  restore_unfinished = 8,
  no_space = 20,
  till_running = 21,
  io_failed = 22,
};

// One run of the command: what it was given, what it has found so far, and
// the report it completes on the way out.
class BackupRun {
 public:
  // Keeps references, so the options, platform and tools must outlive the run. The clock starts
  // here, so the reported duration includes waiting for the till and fetching the installer.
  BackupRun(const BackupOptions& options, Platform& platform, const BackupTools& tools)
      : options_(options), platform_(platform), tools_(tools), started_(std::chrono::steady_clock::now()) {}

  BackupReport run();

 private:
  BackupReport finish(std::string result, std::string reason, std::int32_t code);
  BackupReport skip(std::string reason) { return finish("skipped", std::move(reason), ok); }
  BackupReport refuse(std::string reason, std::int32_t code) { return finish("refused", std::move(reason), code); }
  std::optional<BackupReport> check_versions(const std::string& old_version);
  std::optional<BackupReport> check_restore_marker(const std::string& old_version);
  BackupReport write(const std::string& old_version, const FoundInstaller& installer);
  void cache_this_installer();

  const BackupOptions& options_;
  Platform& platform_;
  const BackupTools& tools_;
  std::chrono::steady_clock::time_point started_;
  std::optional<backup::InstallerSource> installer_;
  std::optional<std::uint64_t> backup_bytes_;
};

BackupReport BackupRun::finish(std::string result, std::string reason, std::int32_t code) {
  BackupReport r;
  r.result = std::move(result);
  r.reason = std::move(reason);
  r.oldVersion = options_.old_version ? options_.old_version : platform_.installed_version();
  r.newVersion = options_.new_version;
  r.at = backup::utc_now();
  // The length comes from the steady clock, because the system's wall clock can be changed while
  // the command runs.
  const auto took = std::chrono::steady_clock::now() - started_;
  r.durationMs = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
  r.exitCode = code;
  r.installer = installer_;
  r.backupBytes = backup_bytes_;
  return r;
}

// An empty answer lets the run go on. With 2.4.0 installed, a new version 2.5.0 passes, 2.4.0 or
// 2.3.0 is skipped with code 0, and a word that cannot be compared is refused with bad_arguments.
std::optional<BackupReport> BackupRun::check_versions(const std::string& old_version) {
  // A given old version must be exactly the installed one, or the backup would be filed under a
  // version whose files it does not hold. An empty string counts as not given, as in run().
  if (options_.old_version && !options_.old_version->empty()) {
    auto installed = platform_.installed_version();
    if (!installed || *installed != *options_.old_version)
      return refuse(
          fmt::format("{} is not the version installed ({})", *options_.old_version, installed ? *installed : "none"),
          bad_arguments);
  }
  // Without a new version there is no update to judge, so the backup goes ahead.
  if (!options_.new_version) return std::nullopt;
  const std::string& next = *options_.new_version;
  auto order = compare_versions(next, old_version);
  if (!order) return refuse(fmt::format("{} is not a version", next), bad_arguments);
  if (*order < 0) return skip(fmt::format("{} is older than {}", next, old_version));
  if (*order == 0) return skip(fmt::format("{} is being reinstalled", old_version));
  return std::nullopt;
}

// A journal left by an earlier restore blocks the backup unless that
// restore plainly finished: all its data back, of the version installed
// now, whose program files are still the saved ones.
std::optional<BackupReport> BackupRun::check_restore_marker(const std::string& old_version) {
  const auto data_dir = platform_.data_dir();
  const auto read = backup::read_marker(data_dir);
  if (read.kind == backup::MarkerRead::Kind::none) return std::nullopt;
  // A journal that cannot be read as a marker gives no phase to judge, so it is refused like an
  // unfinished restore.
  if (read.kind != backup::MarkerRead::Kind::marker) return refuse(unfinished_restore, restore_unfinished);
  const auto& m = read.marker;
  if (m.phase != backup::RestorePhase::DataDone || m.version != old_version)
    return refuse(unfinished_restore, restore_unfinished);
  auto newest = backup::list_backups(data_dir);
  if (!newest) return refuse(newest.error().message(), io_failed);
  // A backup must exist, be of the installed version and still match the install folder. Without
  // this check, a till left half restored could be saved as a good version.
  if (!*newest || (*newest)->manifest.version != old_version || !backup::install_matches_backup(**newest))
    return refuse(unfinished_restore, restore_unfinished);
  // The finished restore's journal is removed, so later runs do not have to judge it again.
  if (auto cleared = backup::clear_restore_marker(data_dir); !cleared)
    return refuse(cleared.error().message(), io_failed);
  return std::nullopt;
}

BackupReport BackupRun::write(const std::string& old_version, const FoundInstaller& installer) {
  const auto data_dir = platform_.data_dir();
  backup::BackupRequest request{
      .data_dir = data_dir, .version = old_version, .free_space = tools_.free_space, .reason = options_.reason};
  backup::BackupSources sources{.install_dir = options_.install_dir,
                                .webview_dir = platform_.local_data_dir(),
                                .installer = backup::InstallerSourceFile{installer.path, installer.source}};
  auto written = backup::write_backup(request, sources);
  if (!written) {
    const auto& e = written.error();
    using Kind = backup::BackupError::Kind;
    // Decimal megabytes, rounded down: 2,600,000 bytes reads as 2 MB.
    if (e.kind == Kind::not_enough_space)
      return refuse(fmt::format("not enough disk: {} MB needed, {} MB free", e.needed / 1'000'000, e.free / 1'000'000),
                    no_space);
    return refuse(e.message(), e.kind == Kind::file_error ? io_failed : bad_arguments);
  }
  // Runs only once the backup is written: it clears other files out of the installer cache, and
  // would delete the old version's installer before it was copied if that lay there.
  cache_this_installer();
  (void)backup::sweep_stale_entries(data_dir, platform_.local_data_dir());
  if (options_.new_version) {
    // The update is marked pending only when its backup exists. If this fails the command refuses,
    // though the backup stays on disk.
    if (auto pending = backup::state_set_pending(data_dir, old_version, *options_.new_version); !pending)
      return refuse(pending.error().message(), io_failed);
  }
  // The std::uint64_t start value sets the type of the sum; a plain 0 would add up in int, too
  // small for totals above about 2 GB.
  backup_bytes_ = std::accumulate(written->files.begin(), written->files.end(), std::uint64_t{0},
                                  [](std::uint64_t sum, const backup::FileEntry& f) { return sum + f.size; });
  return finish("backed-up", fmt::format("{} saved", old_version), ok);
}

// Keeps the running installer for the next update, so the cache holds the
// new version's installer alone. Every failure here is only a missed copy.
void BackupRun::cache_this_installer() {
  // The new version names the cached file, so without it there is nowhere to put the copy.
  if (!options_.this_installer || !options_.new_version) return;
  const auto data_dir = platform_.data_dir();
  std::error_code ec;
  stdfs::create_directories(backup::installers_dir(data_dir), ec);
  if (ec) return;
  const auto target = backup::installer_cache_path(data_dir, *options_.new_version);
  // The copy is made under a side name and then renamed, so an interrupted copy does not stand
  // under the final name.
  const auto staged = stdfs::path(target).concat(".tmp");
  stdfs::copy_file(*options_.this_installer, staged, stdfs::copy_options::overwrite_existing, ec);
  if (ec) return;
  stdfs::rename(staged, target, ec);
  if (ec) {
    stdfs::remove(staged, ec);
    return;
  }
  // A cached installer is trusted only with its signature beside it, so the
  // running installer's signature comes along when it has one, and the one
  // a download stored for this version stays.
  const auto signature = backup::cached_signature_path(target);
  if (const auto own = backup::cached_signature_path(*options_.this_installer); stdfs::is_regular_file(own, ec)) {
    const auto staged_signature = stdfs::path(signature).concat(".tmp");
    stdfs::copy_file(own, staged_signature, stdfs::copy_options::overwrite_existing, ec);
    if (!ec) stdfs::rename(staged_signature, signature, ec);
    if (ec) stdfs::remove(staged_signature, ec);
  }
  for (stdfs::directory_iterator it(backup::installers_dir(data_dir), ec), end; !ec && it != end; it.increment(ec)) {
    // Removals get their own error code because ec ends the loop: one file that cannot be deleted
    // must not spare the rest. Subfolders are left alone.
    std::error_code ignored;
    const bool kept = it->path() == target || it->path() == signature;
    if (!kept && it->is_regular_file(ignored)) stdfs::remove(it->path(), ignored);
  }
}

BackupReport BackupRun::run() {
  // Only the variable's presence counts, even with an empty value. A backup taken now would copy a
  // till in the middle of its restore.
  if (std::getenv(restore_variable) != nullptr) return skip("a restore is running this installer");
  std::optional<std::string> old_version = options_.old_version;
  if (!old_version || old_version->empty()) old_version = platform_.installed_version();
  if (!old_version) return skip("nothing installed yet");
  // Decided before the till is touched, so a skipped or refused version does not close it.
  if (auto decided = check_versions(*old_version)) return *decided;
  if (platform_.till_running() && !platform_.kill_till(till_end_wait))
    return refuse("Tivra is still running", till_running);
  if (auto decided = check_restore_marker(*old_version)) return *decided;
  // Fetched ahead of write(), so a missing installer is refused before the backup is begun.
  auto installer = tools_.fetch_installer(platform_.data_dir(), *old_version);
  if (!installer)
    return refuse(fmt::format("the installer of {} is not on this till and could not be downloaded", *old_version),
                  no_installer);
  // Set before write(), so a refusal there still reports the installer's source.
  installer_ = installer->source;
  return write(*old_version, *installer);
}

}  // namespace

BackupOptions parse_backup_reason(const BackupCommand& command) {
  // Filled by position, so this list must follow the field order of BackupOptions.
  BackupOptions o{command.old_version, command.new_version, command.install_dir, command.this_installer,
                  backup::BackupReason::Installer};
  if (command.reason == "app-update") o.reason = backup::BackupReason::AppUpdate;
  else if (command.reason == "manual") o.reason = backup::BackupReason::Manual;
  return o;
}

backup::BackupReport run_backup_command(const BackupOptions& options, Platform& platform, const BackupTools& tools) {
  return BackupRun(options, platform, tools).run();
}

}  // namespace tivra::recovery
