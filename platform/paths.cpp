/*
 * Works out the per-user folders from the environment afresh at every call; it neither creates the
 * folders nor checks that they exist. Variables are tried in a fixed order, and when none helps
 * the answer is nullopt, which the functions that add the identifier pass on.
 */
#include "platform/paths.h"

#include <cstdlib>

namespace tivra::platform {

namespace {

std::optional<std::filesystem::path> env_path(const char* name) {
  const char* v = std::getenv(name);
  // A variable set to nothing counts as unset, so the next one is tried.
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::filesystem::path(v);
}

std::optional<std::filesystem::path> env_or_home(const char* windows_name, const char* xdg_name,
                                                 const char* home_relative) {
  if (auto p = env_path(windows_name)) return p;
  // A relative XDG path is skipped: with XDG_DATA_HOME=data and HOME=/home/u, the local folder is
  // /home/u/.local/share.
  if (auto p = env_path(xdg_name); p && p->is_absolute()) return p;
  if (auto home = env_path("HOME")) return *home / home_relative;
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> roaming_app_data() { return env_or_home("APPDATA", "XDG_CONFIG_HOME", ".config"); }

std::optional<std::filesystem::path> local_app_data() {
  return env_or_home("LOCALAPPDATA", "XDG_DATA_HOME", ".local/share");
}

std::optional<std::filesystem::path> user_profile() {
  if (auto p = env_path("USERPROFILE")) return p;
  return env_path("HOME");
}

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
