/*
 * Converts between UTC instants and their text forms, and supplies the current time. Both writers
 * split the second count into calendar fields through civil_of; the parser goes the other way,
 * checking every field before it computes the instant and taking the zone offset off last. utc_now
 * reads a replaceable clock, which it shares with set_utc_clock under one mutex.
 */
#include "backup/src/utc_time.h"

#include <chrono>
#include <mutex>

#include <fmt/format.h>

#include "core/time_text.h"

namespace tivra::backup {
namespace {

constexpr std::int64_t seconds_per_day = 86400;

struct Civil {
  std::int64_t year;
  unsigned month, day, hour, minute, second;
};

Civil civil_of(std::int64_t seconds) {
  std::int64_t days = seconds / seconds_per_day;
  std::int64_t rest = seconds % seconds_per_day;
  // Division rounds toward zero, so instants before 1970 need a step back: -1 gives day 0, rest
  // -1, which becomes day -1, rest 86399, or 23:59:59 on 1969-12-31.
  if (rest < 0) {
    rest += seconds_per_day;
    --days;
  }
  Civil c{};
  time_text::civil_from_days(days, c.year, c.month, c.day);
  c.hour = static_cast<unsigned>(rest / 3600);
  c.minute = static_cast<unsigned>(rest / 60 % 60);
  c.second = static_cast<unsigned>(rest % 60);
  return c;
}

// Takes exactly n ASCII digits, with no sign or blank, and checks the length itself; on false, out
// may hold a partial value.
bool digits(std::string_view s, std::size_t at, std::size_t n, unsigned& out) {
  if (at + n > s.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + static_cast<unsigned>(s[i] - '0');
  }
  return true;
}

// The month must be 1 to 12, as it indexes the table.
unsigned days_in_month(std::int64_t y, unsigned m) {
  static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

std::mutex clock_mutex;
std::function<UtcTime()> injected_clock;

}  // namespace

std::string format_rfc3339(const UtcTime& t) {
  const Civil c = civil_of(t.seconds);
  std::string out =
      fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", c.year, c.month, c.day, c.hour, c.minute, c.second);
  if (t.nanos != 0) {
    // The widest unit that divides evenly wins: 120'000'000 is written .120, 120'500'000 is
    // .120500 and 1'500 is .000001500.
    if (t.nanos % 1'000'000 == 0) out += fmt::format(".{:03}", t.nanos / 1'000'000);
    else if (t.nanos % 1'000 == 0) out += fmt::format(".{:06}", t.nanos / 1'000);
    else out += fmt::format(".{:09}", t.nanos);
  }
  out += 'Z';
  return out;
}

// The fraction is cut, not rounded, so 999'999'999 nanoseconds gives .999 and never carries into
// the seconds.
std::string format_compact_millis(const UtcTime& t) {
  const Civil c = civil_of(t.seconds);
  return fmt::format("{:04}{:02}{:02}T{:02}{:02}{:02}.{:03}", c.year, c.month, c.day, c.hour, c.minute, c.second,
                     t.nanos / 1'000'000);
}

std::optional<UtcTime> parse_rfc3339(std::string_view s) {
  unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
  // The size test must come before the fixed indexes; 20 characters is the shortest form, with a Z
  // and no fraction, and makes s[19] readable too.
  if (!digits(s, 0, 4, y) || s.size() < 20 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' ||
      !digits(s, 8, 2, d) || (s[10] != 'T' && s[10] != 't') || !digits(s, 11, 2, h) || s[13] != ':' ||
      !digits(s, 14, 2, mi) || s[16] != ':' || !digits(s, 17, 2, se))
    return std::nullopt;
  // The month is tested before days_in_month uses it.
  if (mo < 1 || mo > 12 || d < 1 || d > days_in_month(y, mo) || h > 23 || mi > 59 || se > 60) return std::nullopt;
  std::size_t i = 19;
  std::uint32_t nanos = 0;
  if (s[i] == '.') {
    ++i;
    const std::size_t start = i;
    // The first digit counts tenths of a second: .25 adds 200'000'000 and 50'000'000. After nine
    // digits the scale is 0, so further digits are read but add nothing.
    std::uint32_t scale = 100'000'000;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      nanos += static_cast<std::uint32_t>(s[i] - '0') * scale;
      scale /= 10;
      ++i;
    }
    if (i == start) return std::nullopt;
  }
  if (i >= s.size()) return std::nullopt;
  std::int64_t offset = 0;
  if ((s[i] == 'Z' || s[i] == 'z') && i + 1 == s.size()) {
  } else if ((s[i] == '+' || s[i] == '-') && i + 6 == s.size()) {
    unsigned oh = 0, om = 0;
    if (!digits(s, i + 1, 2, oh) || s[i + 3] != ':' || !digits(s, i + 4, 2, om) || oh > 23 || om > 59)
      return std::nullopt;
    // Cast to signed before the sign is applied, since the product is unsigned. The offset is
    // subtracted later: 12:00:00+02:00 has offset 7200 and becomes 10:00:00Z.
    offset = (s[i] == '-' ? -1 : 1) * static_cast<std::int64_t>(oh * 3600 + om * 60);
  } else {
    return std::nullopt;
  }
  // A leap second reads as the last second of its minute.
  if (se == 60) se = 59;
  const std::int64_t days = time_text::days_from_civil(y, mo, d);
  const std::int64_t local = days * seconds_per_day + h * 3600 + mi * 60 + se;
  // An offset can carry the instant outside the four-digit years, which the
  // writer could then not write as a time this reader takes back.
  const std::int64_t first = time_text::days_from_civil(0, 1, 1) * seconds_per_day;
  const std::int64_t last = time_text::days_from_civil(10000, 1, 1) * seconds_per_day - 1;
  if (local - offset < first || local - offset > last) return std::nullopt;
  return UtcTime{local - offset, nanos};
}

UtcTime utc_now() {
  {
    std::lock_guard lock(clock_mutex);
    // Called with the mutex held, so an injected clock must not itself call utc_now or
    // set_utc_clock.
    if (injected_clock) return injected_clock();
  }
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  std::int64_t secs = ns / 1'000'000'000;
  std::int64_t rest = ns % 1'000'000'000;
  if (rest < 0) {
    rest += 1'000'000'000;
    --secs;
  }
  // The clock of the product steps in 100 ns.
  return UtcTime{secs, static_cast<std::uint32_t>(rest / 100 * 100)};
}

void set_utc_clock(std::function<UtcTime()> clock) {
  std::lock_guard lock(clock_mutex);
  injected_clock = std::move(clock);
}

}  // namespace tivra::backup
