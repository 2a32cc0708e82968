// The "btime" line of /proc/stat, read the same way on every system (the
// Windows build's tests read it too).
#include "platform/system_facts.h"

#include <algorithm>
#include <charconv>

namespace tivra::platform {

std::optional<std::int64_t> parse_boot_time(std::string_view text) {
  constexpr std::string_view key = "btime ";
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    if (line.starts_with(key)) {
      std::string_view digits = line.substr(key.size());
      while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
      while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\r')) digits.remove_suffix(1);
      std::int64_t seconds = 0;
      const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
      if (ec != std::errc() || ptr != digits.data() + digits.size() || digits.empty() || seconds <= 0)
        return std::nullopt;
      return seconds;
    }
    at = end + 1;
  }
  return std::nullopt;
}

}  // namespace tivra::platform
