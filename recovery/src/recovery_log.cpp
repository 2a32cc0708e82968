/*
 * Sends each message to standard error and then appends it, with its time, to the log file, giving
 * up quietly if that file cannot be opened.
 */
#include "recovery/src/recovery_log.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include "backup/src/layout.h"
#include "backup/src/utc_time.h"
#include "recovery/src/local_time.h"

namespace tivra::recovery {

void print_error(std::string_view message) {
  std::fputs(fmt::format("tivra-recovery: {}\n", message).c_str(), stderr);
  std::fflush(stderr);
}

void append_recovery_log(const std::filesystem::path& data_dir, std::string_view message) {
  print_error(message);
  const auto folder = backup::recovery_dir(data_dir);
  std::error_code ec;
  // The error is not looked at: without the folder, the open below fails and the function returns
  // there.
  std::filesystem::create_directories(folder, ec);
  const auto file = folder / recovery_log_name;
  // O_APPEND puts each write at the file's current end, even with another run writing.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string line = fmt::format("{} {}\n", format_local_rfc3339(LocalTime{backup::utc_now(), 0}), message);
  // One write of the whole line, so lines of two runs never interleave.
  [[maybe_unused]] const auto written = ::write(fd, line.data(), line.size());
  ::close(fd);
}

}  // namespace tivra::recovery
