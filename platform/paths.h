// The per-user folders of the programs. On Windows they come from APPDATA,
// LOCALAPPDATA and USERPROFILE; on Linux the same variables are honoured when
// set (tests set them), and otherwise the XDG folders stand in:
// $XDG_CONFIG_HOME (or ~/.config) for the roaming folder, $XDG_DATA_HOME (or
// ~/.local/share) for the local one, $HOME for the profile.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tivra::platform {

inline constexpr const char* app_identifier = "com.grendlaft.tivra";

// The user's roaming application-data folder; none when nothing names it.
std::optional<std::filesystem::path> roaming_app_data();
// The user's local (not roaming) application-data folder.
std::optional<std::filesystem::path> local_app_data();
// The user's home folder.
std::optional<std::filesystem::path> user_profile();

// The till's data folder: the roaming folder joined with the identifier.
std::optional<std::filesystem::path> app_data_dir();
// The till's log folder: "logs" in the identifier's folder under the local one.
std::optional<std::filesystem::path> app_log_dir();

// A path from UTF-8 text. On Windows std::filesystem reads a narrow text in
// the ANSI code page, which has no Arabic letters, so every text that
// becomes a path (a listed name, a path kept in a file) goes through here.
// On Linux the bytes are the path.
inline std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace tivra::platform
