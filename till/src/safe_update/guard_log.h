// guard.log: the start-up guard's own log. The guard runs before the
// application log exists, so it writes each line to guard.log in the
// recovery folder itself (UTC time, level, message) and keeps it for the
// replay into the application log once the shell is up. A file larger than
// 256 KiB is removed before the next line is written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backup/src/utc_time.h"
#include "core/log.h"

namespace tivra::safe_update {

inline constexpr std::uint64_t guard_log_limit = 262'144;
inline constexpr std::string_view guard_log_target = "tivra_pos_lib::safe_update::guard";

// "<time> <ERROR|WARN> <message>", without the line feed.
std::string guard_log_line(const backup::UtcTime& at, log::Level level, std::string_view message);

class GuardLog {
 public:
  // Until the path is set lines are only kept; it is set once.
  void set_path(std::filesystem::path path);
  // Never fails: a file that cannot be written still leaves the line kept.
  void write(log::Level level, std::string_view message, const backup::UtcTime& at);
  // Every kept line, in order, into the application log; the buffer is
  // emptied. Lines written later stay kept.
  void replay();
  std::vector<std::pair<log::Level, std::string>> kept() const;

 private:
  void append_to_file(const std::string& line) const;

  mutable std::mutex mutex_;
  std::optional<std::filesystem::path> path_;
  std::vector<std::pair<log::Level, std::string>> kept_;
};

}  // namespace tivra::safe_update
