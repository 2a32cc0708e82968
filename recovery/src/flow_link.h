// What the commands ask of the restore flow (recovery/flow: the screens,
// the PIN check, the restore run and the installer lookup). The commands
// hold a RestoreFlow and never the flow's own types, so their tests give a
// recording flow; the program links the real one (restore_flow.h).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "backup/src/state_doc.h"
#include "recovery/src/app_context.h"
#include "recovery/src/cli.h"
#include "recovery/src/local_time.h"

namespace tivra::recovery {

// The backup a first screen offers, as the status answer shows it.
struct OfferedBackup {
  std::string version;
  LocalTime saved_at;
  bool installer_on_disk = false;
  friend bool operator==(const OfferedBackup&, const OfferedBackup&) = default;
};

// The first screen of a run as far as the status answer needs it: a backup
// offered (`Ready`, `NeedsSignIn`, `AlreadyInstalled`), a failure with its
// message (`Failed`), or neither.
struct FirstScreenFacts {
  enum class Kind { nothing_offered, offered, failed };
  Kind kind = Kind::nothing_offered;
  std::optional<OfferedBackup> backup;  // offered
  std::string error;                    // failed
};

// An installer of a version found on the till or fetched for it.
struct FoundInstaller {
  std::filesystem::path path;
  backup::InstallerSource source = backup::InstallerSource::Cache;
};

class RestoreFlow {
 public:
  virtual ~RestoreFlow() = default;

  virtual FirstScreenFacts first_screen(AppContext& context) = 0;
  // The recovery window; answers the exit code (0 once it closed, 1 when it
  // could not open).
  virtual int run_window(std::optional<Lang> lang, std::shared_ptr<AppContext> context) = 0;
  // An automatic restore with the progress window; the flow takes the
  // restore lock and answers the exit code of its last screen.
  virtual int run_automatic_restore(std::shared_ptr<AppContext> context) = 0;
  // The flow run to its end without a window, each step's name on standard
  // error; answers the exit code of its last screen.
  virtual int run_headless_restore(std::shared_ptr<AppContext> context) = 0;
  // The installer of `version`: from the till's cache, else downloaded and
  // verified. Progress lines go to standard output.
  virtual std::optional<FoundInstaller> fetch_installer(const std::filesystem::path& data_dir,
                                                        const std::string& version) = 0;
};

// The flow this program is built with: the flow library with the recovery
// window where one is linked in.
std::unique_ptr<RestoreFlow> built_in_flow();

}  // namespace tivra::recovery
