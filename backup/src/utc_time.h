// UTC instants to the nanosecond as the library's files hold them: written
// as RFC 3339 ending in "Z" with the fewest of 0, 3, 6 or 9 fraction digits
// that hold the value exactly, read from RFC 3339 with any offset. The wall
// clock is injected, so tests fix the time.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tivra::backup {

struct UtcTime {
  std::int64_t seconds = 0;  // since 1970-01-01T00:00:00Z
  std::uint32_t nanos = 0;   // 0 .. 999'999'999

  friend bool operator==(const UtcTime&, const UtcTime&) = default;
  friend auto operator<=>(const UtcTime&, const UtcTime&) = default;
};

std::string format_rfc3339(const UtcTime& t);
std::optional<UtcTime> parse_rfc3339(std::string_view text);

// "%Y%m%dT%H%M%S%.3f": the stamp of a damaged file set aside.
std::string format_compact_millis(const UtcTime& t);

// The current time of the injected clock (the system clock unless a test
// set one).
UtcTime utc_now();
void set_utc_clock(std::function<UtcTime()> clock);  // empty = the system clock

}  // namespace tivra::backup
