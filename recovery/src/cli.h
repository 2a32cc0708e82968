// The recovery tool's command line: the Windows splitting of one command
// line into arguments, and the arguments read into one Command with its
// options, value checks and defaults, or into the message that refuses them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "backup/src/state_doc.h"
#include "core/expected.h"
#include "recovery/src/open_reason.h"

namespace tivra::recovery {

// The language of the window's texts.
enum class Lang : std::uint8_t { En = 0, Ar = 1, Fr = 2 };

struct WindowCommand {
  OpenReason reason = OpenReason::User;
  std::optional<std::filesystem::path> error_file;
  std::optional<Lang> lang;
  friend bool operator==(const WindowCommand&, const WindowCommand&) = default;
};

struct StatusCommand {
  friend bool operator==(const StatusCommand&, const StatusCommand&) = default;
};

struct BackupCommand {
  std::optional<std::string> reason;
  std::optional<std::string> old_version;
  std::optional<std::string> new_version;
  std::optional<std::filesystem::path> install_dir;
  std::optional<std::filesystem::path> this_installer;
  friend bool operator==(const BackupCommand&, const BackupCommand&) = default;
};

struct RestoreCommand {
  std::optional<std::uint32_t> wait_pid;
  std::optional<std::string> reason;
  std::optional<std::string> detail;
  bool yes = false;
  friend bool operator==(const RestoreCommand&, const RestoreCommand&) = default;
};

inline constexpr std::uint64_t default_watch_timeout_seconds = 120;

struct WatchCommand {
  std::string version;
  std::optional<std::uint32_t> installer_pid;
  std::uint64_t timeout_seconds = default_watch_timeout_seconds;
  friend bool operator==(const WatchCommand&, const WatchCommand&) = default;
};

struct ExportCommand {
  friend bool operator==(const ExportCommand&, const ExportCommand&) = default;
};

using Command = std::variant<WindowCommand, StatusCommand, BackupCommand, RestoreCommand, WatchCommand, ExportCommand>;

// A refusal of the command line, worded for the person who typed it.
struct CliError {
  std::string text;
  const std::string& message() const { return text; }
  friend bool operator==(const CliError&, const CliError&) = default;
};

// Splits one command line by the Windows rules: the program name ends at
// the first blank outside quotes with no escapes; in the other arguments
// backslashes escape only the quotes they precede, and two quotes inside
// quotes give one. Argument 0 is the program's own path.
std::vector<std::string> split_command_line(std::string_view line, std::string_view program_path);

// Reads the arguments (argument 0 is the program and not looked at).
Expected<Command, CliError> parse_arguments(const std::vector<std::string>& args);

// en, ar or fr from the first two bytes of a language code.
Lang parse_language(std::string_view code);

// The mapping of the till's reason words to the window's reasons.
OpenReason open_reason_for(std::optional<backup::FailureReason> failure);

}  // namespace tivra::recovery
