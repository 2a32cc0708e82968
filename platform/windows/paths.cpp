// The per-user folders on Windows: APPDATA, LOCALAPPDATA and USERPROFILE,
// read as UTF-16 so a folder with letters outside the ANSI code page (an
// Arabic user name) stays the folder it is.
#include "platform/paths.h"

#include <windows.h>

#include <string>

namespace tivra::platform {

namespace {

std::optional<std::filesystem::path> env_path(const wchar_t* name) {
  std::wstring value(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) return std::nullopt;
    if (n < value.size()) {
      value.resize(n);
      return std::filesystem::path(value);
    }
    value.resize(n);  // n counts the terminating zero when the buffer was short
  }
}

}  // namespace

std::optional<std::filesystem::path> roaming_app_data() { return env_path(L"APPDATA"); }

std::optional<std::filesystem::path> local_app_data() { return env_path(L"LOCALAPPDATA"); }

std::optional<std::filesystem::path> user_profile() { return env_path(L"USERPROFILE"); }

std::optional<std::filesystem::path> app_data_dir() {
  auto base = roaming_app_data();
  if (!base) return std::nullopt;
  return *base / app_identifier;
}

std::optional<std::filesystem::path> app_log_dir() {
  auto base = local_app_data();
  if (!base) return std::nullopt;
  return *base / app_identifier / "logs";
}

}  // namespace tivra::platform
