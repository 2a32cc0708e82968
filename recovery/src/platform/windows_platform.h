// The Windows implementation of Platform. The installer's records come from
// the Uninstall key in the registry (the user's hive, then the machine's);
// the process list from the system's snapshot; a till is ended only after
// its user and its image are checked again on the very process that is
// ended (windows_processes.h).
#pragma once

#include <functional>
#include <vector>

#include "recovery/src/platform/platform.h"
#include "recovery/src/platform/uninstall_entry.h"
#include "recovery/src/platform/windows_processes.h"
#include "recovery/src/wait_clock.h"

namespace tivra::recovery {

// What a test changes: the hives read for the Uninstall key, the waiting
// loops' clock, and which processes count at all (a test's own).
struct WindowsPlatformSeams {
  std::vector<std::filesystem::path> hives = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};
  WaitClock clock;
  std::function<bool(const WindowsProcess&)> in_scope;  // empty: every process of the user
};

class WindowsPlatform : public Platform {
 public:
  explicit WindowsPlatform(std::filesystem::path data_dir);
  WindowsPlatform(std::filesystem::path data_dir, WindowsPlatformSeams seams);

  std::filesystem::path data_dir() const override { return data_dir_; }
  std::optional<std::filesystem::path> local_data_dir() const override;
  std::optional<std::string> installed_version() const override;
  bool till_running() const override;
  bool kill_till(std::chrono::milliseconds timeout) override;
  Result<void> run_installer(const std::filesystem::path& installer) override;
  Result<void> start_till() override;
  bool wait_for_exit(std::uint32_t pid, std::chrono::milliseconds timeout) override;
  std::filesystem::path documents_dir() const override;
  std::optional<std::filesystem::path> current_exe() const override;

  std::optional<std::string> read_uninstall_value(std::string_view name) const;
  std::vector<WindowsProcess> find_till_processes() const;

 private:
  std::filesystem::path data_dir_;
  WindowsPlatformSeams seams_;
};

}  // namespace tivra::recovery
