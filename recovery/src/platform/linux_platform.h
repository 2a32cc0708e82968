// The Linux implementation of Platform. The installer's records come from
// the registry-value store that stands in for the Uninstall key; the
// process list from /proc; a till is stopped only after its user and its
// executable are checked again on the very process that gets the signal.
#pragma once

#include <functional>
#include <vector>

#include "recovery/src/platform/platform.h"
#include "recovery/src/platform/process_list.h"
#include "recovery/src/platform/uninstall_entry.h"
#include "recovery/src/wait_clock.h"

namespace tivra::recovery {

// What a test changes: the registry-value stores read for the Uninstall
// key (the user's first), the waiting loops' clock, and which processes
// count at all (a test's own, never another program's on the machine).
struct PlatformSeams {
  std::vector<std::filesystem::path> hives;
  WaitClock clock;
  std::function<bool(const ProcessInfo&)> in_scope;  // empty: every process of the user
};

class LinuxPlatform : public Platform {
 public:
  // The user's registry store alone, the real clock, every process.
  explicit LinuxPlatform(std::filesystem::path data_dir);
  LinuxPlatform(std::filesystem::path data_dir, PlatformSeams seams);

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

  // A value of the Uninstall key, trimmed of blanks and of outer quotes; the
  // first hive with a non-empty text answers.
  std::optional<std::string> read_uninstall_value(std::string_view name) const;
  std::vector<ProcessInfo> find_till_processes() const;

 private:
  std::filesystem::path data_dir_;
  PlatformSeams seams_;
};

}  // namespace tivra::recovery
