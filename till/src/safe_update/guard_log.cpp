/*
 * Writes the guard's lines to a file at once and keeps them in memory until replay hands them to
 * the application log. One mutex covers the path, the file and the buffer, so lines from several
 * threads do not mix.
 */
#include "safe_update/guard_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/unique_fd.h"
#include "safe_update/utc_text.h"

namespace tivra::safe_update {

std::string guard_log_line(const backup::UtcTime& at, log::Level level, std::string_view message) {
  // Any level other than error is written as WARN.
  const char* name = level == log::Level::error ? "ERROR" : "WARN";
  return utc_offset_text(at) + " " + name + " " + std::string(message);
}

void GuardLog::set_path(std::filesystem::path path) {
  std::lock_guard lock(mutex_);
  if (!path_) path_ = std::move(path);
}

// The caller holds mutex_ and has checked that path_ is set.
void GuardLog::append_to_file(const std::string& line) const {
  struct stat st {};
  // A file of exactly 262144 bytes is still appended to. If a larger one cannot be removed, the
  // line is dropped from the file.
  if (::stat(path_->c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) > guard_log_limit &&
      ::unlink(path_->c_str()) != 0)
    return;
  const platform::UniqueFd fd(::open(path_->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
  if (!fd) return;
  const std::string text = line + "\n";
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd.get(), text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

void GuardLog::write(log::Level level, std::string_view message, const backup::UtcTime& at) {
  std::lock_guard lock(mutex_);
  if (path_) append_to_file(guard_log_line(at, level, message));
  kept_.emplace_back(level, std::string(message));
}

void GuardLog::replay() {
  std::vector<std::pair<log::Level, std::string>> lines;
  {
    std::lock_guard lock(mutex_);
    // Swapped out under the lock and logged after it, so writers need not wait.
    lines.swap(kept_);
  }
  for (const auto& [level, message] : lines) log::write(level, guard_log_target, message);
}

std::vector<std::pair<log::Level, std::string>> GuardLog::kept() const {
  std::lock_guard lock(mutex_);
  return kept_;
}

}  // namespace tivra::safe_update
