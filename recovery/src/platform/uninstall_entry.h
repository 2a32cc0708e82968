// The product's uninstall entry, which its installer writes: a value of the
// Uninstall key read from the first hive that has it as text, trimmed of
// blanks and of outer quotes. The same on both systems; only the hives
// differ (the registry-value store's folders on Linux, HKEY_CURRENT_USER
// then HKEY_LOCAL_MACHINE on Windows).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tivra::recovery {

inline constexpr const char* uninstall_key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tivra";

std::optional<std::string> read_uninstall_value(const std::vector<std::filesystem::path>& hives, std::string_view name);

}  // namespace tivra::recovery
