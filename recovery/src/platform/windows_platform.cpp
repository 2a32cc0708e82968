/*
 * Carries out the Platform operations on Windows from three sources: the uninstall entry, the
 * process functions and the shared launch helpers. The version, the install folder and the main
 * program's name come through one lookup over seams_.hives. Asking whether a till runs and
 * stopping it both use find_till_processes, so in_scope limits both alike. The waiting loops take
 * time only from seams_.clock. run_installer neither stops nor restarts the till; that order is
 * the caller's.
 */
#include "recovery/src/platform/windows_platform.h"

#include <windows.h>

#include <array>

#include <fmt/format.h>

#include "platform/paths.h"
#include "platform/process.h"

namespace tivra::recovery {

namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* installer_switch = "/S";
constexpr const char* restore_variable = "TIVRA_RECOVERY_RESTORE";
// Tried after the installer's recorded name.
constexpr std::array<const char*, 2> till_executables = {"tivra-pos.exe", "Tivra.exe"};

}  // namespace

std::optional<std::filesystem::path> data_folder() { return platform::app_data_dir(); }

WindowsPlatform::WindowsPlatform(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}

WindowsPlatform::WindowsPlatform(std::filesystem::path data_dir, WindowsPlatformSeams seams)
    : data_dir_(std::move(data_dir)), seams_(std::move(seams)) {}

std::optional<std::filesystem::path> WindowsPlatform::local_data_dir() const {
  auto base = platform::local_app_data();
  if (!base) return std::nullopt;
  return *base / platform::app_identifier;
}

std::optional<std::string> WindowsPlatform::read_uninstall_value(std::string_view name) const {
  return recovery::read_uninstall_value(seams_.hives, name);
}

std::optional<std::string> WindowsPlatform::installed_version() const { return read_uninstall_value("DisplayVersion"); }

std::vector<WindowsProcess> WindowsPlatform::find_till_processes() const {
  std::vector<WindowsProcess> tills;
  // The empty in_scope must be tested before the call, since calling an empty std::function
  // throws.
  for (auto& p : list_windows_processes())
    if (is_windows_till(p) && (!seams_.in_scope || seams_.in_scope(p))) tills.push_back(std::move(p));
  return tills;
}

bool WindowsPlatform::till_running() const { return !find_till_processes().empty(); }

bool WindowsPlatform::kill_till(std::chrono::milliseconds timeout) {
  // The results are ignored because the fresh listings below decide: a till that ended by itself
  // counts as stopped, and one started after this pass is not ended but still makes the answer
  // false.
  for (const auto& till : find_till_processes()) end_windows_till(till);
  const auto deadline = seams_.clock.now() + timeout;
  while (seams_.clock.now() < deadline) {
    if (find_till_processes().empty()) return true;
    seams_.clock.pause(200ms);
  }
  // The last pause may run past the deadline, so one more look decides. With 500 ms the looks come
  // at about 0, 200, 400 and 600 ms; a timeout of zero gets this look alone.
  return find_till_processes().empty();
}

Result<void> WindowsPlatform::run_installer(const std::filesystem::path& installer) {
  auto ran =
      platform::run_to_end({.program = installer, .args = {installer_switch}, .extra_env = {{restore_variable, "1"}}});
  // No value means the run itself failed; otherwise the value is the exit code, and only 0 is
  // success.
  if (!ran) return error(ran.error().message());
  if (*ran != 0) return error(fmt::format("The installer stopped with code {}.", *ran));
  return {};
}

Result<void> WindowsPlatform::start_till() {
  stdfs::path folder;
  // Registry text is UTF-8 here, while a path built from a plain narrow string on Windows would be
  // read in the system's code page and garble non-ASCII folders.
  if (auto recorded = read_uninstall_value("InstallLocation")) folder = platform::path_from_utf8(*recorded);
  else if (auto local = platform::local_app_data()) folder = *local / "Tivra";
  else return error("Tivra's install folder is not recorded");

  std::vector<std::string> candidates;
  if (auto main = read_uninstall_value("MainBinaryName")) candidates.push_back(*main);
  candidates.insert(candidates.end(), till_executables.begin(), till_executables.end());
  // Used when no candidate exists on disk, which leaves start_detached to report the outcome.
  stdfs::path program = folder / till_executables.front();
  for (const auto& c : candidates) {
    std::error_code ec;
    if (stdfs::exists(folder / platform::path_from_utf8(c), ec)) {
      program = folder / platform::path_from_utf8(c);
      break;
    }
  }
  auto started = platform::start_detached({.program = program, .working_dir = folder});
  if (!started) return error(started.error().message());
  return {};
}

bool WindowsPlatform::wait_for_exit(std::uint32_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = seams_.clock.now() + timeout;
  // The process is checked before the deadline, so a timeout of zero still gets one look, and an
  // end during the last pause counts. The wait can overrun by up to one pause: 1000 ms gives looks
  // at about 0, 300, 600, 900 and 1200 ms.
  for (;;) {
    if (!windows_process_alive(pid)) return true;
    if (seams_.clock.now() >= deadline) return false;
    seams_.clock.pause(300ms);
  }
}

std::optional<std::filesystem::path> WindowsPlatform::current_exe() const {
  std::wstring path(32768, L'\0');
  const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // A path that does not fit is cut and the buffer's full size returned, so n equal to the size
  // means a truncated path, not a usable one.
  if (n == 0 || n >= path.size()) return std::nullopt;
  path.resize(n);
  return std::filesystem::path(path);
}

std::filesystem::path WindowsPlatform::documents_dir() const {
  // Without a profile folder the result is relative and depends on the current directory.
  if (auto profile = platform::user_profile()) return *profile / "Documents";
  return "Documents";
}

}  // namespace tivra::recovery
