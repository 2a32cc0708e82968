// The recovery log (recovery/recovery.log of the data folder): one line per
// message, the UTC time and the message, appended and never rotated. Every
// message also goes to standard error with the tool's prefix.
#pragma once

#include <filesystem>
#include <string_view>

namespace tivra::recovery {

inline constexpr const char* recovery_log_name = "recovery.log";

// Never fails: a folder or file that cannot be written loses only the log
// line; the standard-error line is written first.
void append_recovery_log(const std::filesystem::path& data_dir, std::string_view message);

// "tivra-recovery: <message>" and a line feed on standard error.
void print_error(std::string_view message);

}  // namespace tivra::recovery
