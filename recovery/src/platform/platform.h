// Platform: the recovery tool's only way to the machine. Where the till
// keeps its data, which version the installer recorded, whether the till is
// running, stopping and starting it, running an installer silently, waiting
// for a process to end, and the user's Documents folder. The commands and
// the flow call these operations alone, so their logic does not depend on
// the operating system.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/result.h"

namespace tivra::recovery {

class Platform {
 public:
  virtual ~Platform() = default;

  virtual std::filesystem::path data_dir() const = 0;
  // The till's local (not roaming) data folder, which holds the web view's
  // data; none when nothing names it.
  virtual std::optional<std::filesystem::path> local_data_dir() const = 0;
  // The version the installer recorded; none when nothing is installed.
  virtual std::optional<std::string> installed_version() const = 0;
  virtual bool till_running() const = 0;
  // Ends every till process of this user; true when none is left by the
  // end of the wait.
  virtual bool kill_till(std::chrono::milliseconds timeout) = 0;
  // Runs the installer silently and waits for it; errors are sentences.
  virtual Result<void> run_installer(const std::filesystem::path& installer) = 0;
  // Starts the installed till without waiting for it.
  virtual Result<void> start_till() = 0;
  // True when the process is gone by the end of the wait.
  virtual bool wait_for_exit(std::uint32_t pid, std::chrono::milliseconds timeout) = 0;
  virtual std::filesystem::path documents_dir() const = 0;
  // This program's own executable (for the command line a restore leaves to
  // resume it); none when it cannot be told.
  virtual std::optional<std::filesystem::path> current_exe() const = 0;
};

// The till's data folder, found before a Platform exists; none when nothing
// names the user's application-data folder. Nothing is looked up on disk.
std::optional<std::filesystem::path> data_folder();

}  // namespace tivra::recovery
