// The restore flow as this program has it until the flow library is linked
// in: the first screen's backup facts from the backup store, the installer
// from the till's cache, and no window or restore run (each says so and
// ends with 1).
#include "recovery/src/flow_link.h"

#include "backup/src/layout.h"
#include "backup/src/listing.h"
#include "recovery/src/recovery_log.h"

namespace tivra::recovery {

namespace {

namespace stdfs = std::filesystem;

bool is_file(const stdfs::path& p) {
  std::error_code ec;
  return stdfs::is_regular_file(p, ec);
}

class StandInFlow : public RestoreFlow {
 public:
  FirstScreenFacts first_screen(AppContext& context) override {
    const auto data_dir = context.platform->data_dir();
    auto newest = backup::list_backups(data_dir);
    if (!newest) return {FirstScreenFacts::Kind::failed, std::nullopt, newest.error().message()};
    if (!*newest) return {};
    const auto& b = **newest;
    if (auto verified = backup::verify_backup(b); !verified)
      return {FirstScreenFacts::Kind::failed, std::nullopt, verified.error().message()};
    auto saved = backup::backup_file_path(b);
    const bool installer = (saved && is_file(*saved)) || is_file(backup::installer_cache_path(data_dir, b.manifest.version));
    return {FirstScreenFacts::Kind::offered, OfferedBackup{b.manifest.version, to_local(b.manifest.createdAt), installer}, {}};
  }

  int run_window(std::optional<Lang>, std::shared_ptr<AppContext> context) override {
    append_recovery_log(context->platform->data_dir(), "the window could not open: this build has no recovery window");
    return 1;
  }

  int run_automatic_restore(std::shared_ptr<AppContext> context) override { return no_restore_run(*context); }
  int run_headless_restore(std::shared_ptr<AppContext> context) override { return no_restore_run(*context); }

  std::optional<FoundInstaller> fetch_installer(const stdfs::path& data_dir, const std::string& version) override {
    const auto cached = backup::installer_cache_path(data_dir, version);
    if (!is_file(cached)) return std::nullopt;
    return FoundInstaller{cached, backup::InstallerSource::Cache};
  }

 private:
  static int no_restore_run(AppContext& context) {
    append_recovery_log(context.platform->data_dir(), "this build cannot restore yet: the restore run is not linked in");
    return 1;
  }
};

}  // namespace

std::unique_ptr<RestoreFlow> built_in_flow() { return std::make_unique<StandInFlow>(); }

}  // namespace tivra::recovery
