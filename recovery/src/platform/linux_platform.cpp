#include "recovery/src/platform/linux_platform.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

#include <fmt/format.h>

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry_values.h"

namespace tivra::recovery {

namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* installer_switch = "/S";
constexpr const char* restore_variable = "TIVRA_RECOVERY_RESTORE";
// The Linux forms of "tivra-pos.exe" and "Tivra.exe", tried after the
// installer's recorded name.
constexpr std::array<const char*, 2> till_executables = {"tivra-pos", "tivra"};

// A signal to the process the handle names, never to a process that took
// its id over after it ended. Older kernels without pidfds get a plain
// kill right after the second check.
void stop_process(const ProcessInfo& listed) {
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, listed.pid, 0));
  auto now = read_process(listed.pid);
  const bool same = now && now->uid == listed.uid && now->executable == listed.executable && is_till_process(*now);
  if (same) {
    if (pidfd >= 0) ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0);
    else ::kill(listed.pid, SIGKILL);
  }
  if (pidfd >= 0) ::close(pidfd);
}

}  // namespace

std::optional<std::filesystem::path> data_folder() { return platform::app_data_dir(); }

LinuxPlatform::LinuxPlatform(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {
  if (auto user = platform::registry::default_root()) seams_.hives.push_back(*user);
}

LinuxPlatform::LinuxPlatform(std::filesystem::path data_dir, PlatformSeams seams)
    : data_dir_(std::move(data_dir)), seams_(std::move(seams)) {}

std::optional<std::filesystem::path> LinuxPlatform::local_data_dir() const {
  auto base = platform::local_app_data();
  if (!base) return std::nullopt;
  return *base / platform::app_identifier;
}

std::optional<std::string> LinuxPlatform::read_uninstall_value(std::string_view name) const {
  return recovery::read_uninstall_value(seams_.hives, name);
}

std::optional<std::string> LinuxPlatform::installed_version() const { return read_uninstall_value("DisplayVersion"); }

std::vector<ProcessInfo> LinuxPlatform::find_till_processes() const {
  std::vector<ProcessInfo> tills;
  for (auto& p : list_processes())
    if (is_till_process(p) && (!seams_.in_scope || seams_.in_scope(p))) tills.push_back(std::move(p));
  return tills;
}

bool LinuxPlatform::till_running() const { return !find_till_processes().empty(); }

bool LinuxPlatform::kill_till(std::chrono::milliseconds timeout) {
  for (const auto& till : find_till_processes()) stop_process(till);
  const auto deadline = seams_.clock.now() + timeout;
  while (seams_.clock.now() < deadline) {
    if (find_till_processes().empty()) return true;
    seams_.clock.pause(200ms);
  }
  return find_till_processes().empty();
}

Result<void> LinuxPlatform::run_installer(const std::filesystem::path& installer) {
  // Copies into a backup and downloads into the cache are written without
  // the execute bit, which Windows has no need of; the installer was checked
  // (its digest, its signature) before it got here, so it may run.
  std::error_code ec;
  stdfs::permissions(installer, stdfs::perms::owner_exec, stdfs::perm_options::add, ec);
  auto ran =
      platform::run_to_end({.program = installer, .args = {installer_switch}, .extra_env = {{restore_variable, "1"}}});
  if (!ran) return error(ran.error().message());
  if (*ran != 0) return error(fmt::format("The installer stopped with code {}.", *ran));
  return {};
}

Result<void> LinuxPlatform::start_till() {
  stdfs::path folder;
  if (auto recorded = read_uninstall_value("InstallLocation")) folder = *recorded;
  else if (auto local = platform::local_app_data()) folder = *local / "Tivra";
  else return error("Tivra's install folder is not recorded");

  std::vector<std::string> candidates;
  if (auto main = read_uninstall_value("MainBinaryName")) candidates.push_back(*main);
  candidates.insert(candidates.end(), till_executables.begin(), till_executables.end());
  stdfs::path program = folder / till_executables.front();
  for (const auto& c : candidates) {
    std::error_code ec;
    if (stdfs::exists(folder / c, ec)) {
      program = folder / c;
      break;
    }
  }
  auto started = platform::start_detached({.program = program, .working_dir = folder});
  if (!started) return error(started.error().message());
  return {};
}

bool LinuxPlatform::wait_for_exit(std::uint32_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = seams_.clock.now() + timeout;
  for (;;) {
    // Any user's process: an installer may run with more rights than ours.
    if (pid > static_cast<std::uint32_t>(INT32_MAX) || !process_alive(static_cast<pid_t>(pid))) return true;
    if (seams_.clock.now() >= deadline) return false;
    seams_.clock.pause(300ms);
  }
}

std::optional<std::filesystem::path> LinuxPlatform::current_exe() const {
  std::error_code ec;
  auto exe = stdfs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return std::nullopt;
  return exe;
}

std::filesystem::path LinuxPlatform::documents_dir() const {
  if (auto profile = platform::user_profile()) return *profile / "Documents";
  return "Documents";
}

}  // namespace tivra::recovery
