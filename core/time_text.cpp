/*
 * Times are held as milliseconds since the Unix epoch in UTC and turned into ISO 8601 style text
 * and back. Formatting shifts the instant by the offset, splits it into whole days and a time of
 * day, and lets civil_from_days() find the date. The UTC and local forms differ only in the offset
 * they pass to format_with_offset(). parse() goes the other way: it checks each field at its fixed
 * position, then combines days_from_civil() with the time and subtracts the offset.
 */
#include "core/time_text.h"

#include <chrono>
#include <ctime>
#include <fmt/format.h>

namespace tivra::time_text {

// Wall-clock time, which can jump when the system clock is set, so it does not suit measuring
// durations.
std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Howard Hinnant's civil-date algorithms.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day at the end: January and February belong
  // to the year before.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year. For 2000-02-29 this is (153 * 11 + 2) / 5 + 28 = 365.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years or 146097 days, and 719468 moves day 0 to 1970-01-01. For 2000-02-29: 4 *
  // 146097 + 146096 - 719468 = 11016.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of days_from_civil(): day 11016 gives era 4, day 146096 within it, and so
// 2000-02-29.
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February get back the year taken from them by the March-based count.
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

// Plain division rounds towards zero, which would put times before 1970 on the wrong day: -1 ms
// must be day -1, not day 0. `b` must not be zero.
static std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

std::string format_with_offset(std::int64_t unix_ms, int offset_seconds, int fraction_digits) {
  const std::int64_t local_ms = unix_ms + static_cast<std::int64_t>(offset_seconds) * 1000;
  const std::int64_t days = floor_div(local_ms, 86'400'000);
  // From 0 to 86,399,999 for negative times too, because the days were rounded down.
  const std::int64_t ms_of_day = local_ms - days * 86'400'000;
  std::int64_t y;
  unsigned mo, d;
  civil_from_days(days, y, mo, d);
  const int hh = static_cast<int>(ms_of_day / 3'600'000);
  const int mi = static_cast<int>(ms_of_day / 60'000 % 60);
  const int ss = static_cast<int>(ms_of_day / 1000 % 60);
  const int ms = static_cast<int>(ms_of_day % 1000);
  std::string out = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", y, mo, d, hh, mi, ss);
  if (fraction_digits > 0) {
    std::string frac = fmt::format("{:03}", ms);
    // Cuts or pads the three millisecond digits: 5 ms with six digits gives `005000`, and with two
    // gives `00`.
    frac.resize(static_cast<std::size_t>(fraction_digits), '0');
    out += '.';
    out += frac;
  }
  const int off_min = offset_seconds / 60;
  // The sign is written separately, so hours and minutes come from the absolute value: -330
  // minutes gives `-05:30`.
  const int abs_min = off_min < 0 ? -off_min : off_min;
  out += fmt::format("{}{:02}:{:02}", off_min < 0 ? '-' : '+', abs_min / 60, abs_min % 60);
  return out;
}

std::string format_utc(std::int64_t unix_ms, int fraction_digits) {
  return format_with_offset(unix_ms, 0, fraction_digits);
}

std::string format_local(std::int64_t unix_ms, int fraction_digits) {
  // The offset is looked up for this very instant, so summer time is applied as it was in force
  // then.
  const std::time_t secs = static_cast<std::time_t>(floor_div(unix_ms, 1000));
  std::tm tm{};
#if defined(_WIN32)
  // Windows' C library has no tm_gmtoff: the offset is the local time read
  // back as if it were UTC, less the instant.
  localtime_s(&tm, &secs);
  const int offset = static_cast<int>(_mkgmtime(&tm) - secs);
#else
  localtime_r(&secs, &tm);
  const int offset = static_cast<int>(tm.tm_gmtoff);
#endif
  return format_with_offset(unix_ms, offset, fraction_digits);
}

namespace {

// Reads exactly `n` digits, with no sign or space allowed. The length check comes first, so the
// loop stays inside the text; `value` is meaningful only on true.
bool digits(std::string_view s, std::size_t pos, std::size_t n, int& value) {
  if (pos + n > s.size()) return false;
  value = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}

bool leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned days_in_month(std::int64_t y, int m) {
  static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : days[m - 1];
}

}  // namespace

std::optional<std::int64_t> parse(std::string_view s) {
  int y, mo, d, h, mi, sec;
  // The size test has to precede the indexing: once 19 characters are known to exist, the fixed
  // positions up to the seconds can be read.
  if (!digits(s, 0, 4, y) || s.size() < 19 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' || !digits(s, 8, 2, d))
    return std::nullopt;
  if (s[10] != 'T' && s[10] != 't' && s[10] != ' ') return std::nullopt;
  if (!digits(s, 11, 2, h) || s[13] != ':' || !digits(s, 14, 2, mi) || s[16] != ':' || !digits(s, 17, 2, sec))
    return std::nullopt;
  // The month is tested before days_in_month() uses it as an index. Second 60 is let through for
  // leap seconds.
  if (mo < 1 || mo > 12 || d < 1 || static_cast<unsigned>(d) > days_in_month(y, mo) || h > 23 || mi > 59 || sec > 60)
    return std::nullopt;
  std::size_t pos = 19;
  int ms = 0;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    std::size_t start = pos;
    int scale = 100;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      // Digits weigh 100, 10, 1 and then 0, so `.1239` gives 123 and further digits are read but
      // add nothing.
      ms += (s[pos] - '0') * scale;
      scale /= 10;
      ++pos;
    }
    if (pos == start) return std::nullopt;
  }
  int offset_min = 0;
  if (pos < s.size() && (s[pos] == 'Z' || s[pos] == 'z')) {
    ++pos;
  } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
    int oh, om;
    if (!digits(s, pos + 1, 2, oh) || pos + 3 >= s.size() || s[pos + 3] != ':' || !digits(s, pos + 4, 2, om) ||
        oh > 23 || om > 59)
      return std::nullopt;
    offset_min = (oh * 60 + om) * (s[pos] == '-' ? -1 : 1);
    pos += 6;
  } else {
    return std::nullopt;
  }
  // Anything left after the offset makes the whole text invalid.
  if (pos != s.size()) return std::nullopt;
  if (sec == 60) sec = 59;  // a leap second reads as the second before it
  const std::int64_t days = days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
  // Local time is ahead of UTC by the offset, hence the subtraction: 05:30+02:00 is 03:30 UTC.
  return ((days * 86'400 + h * 3'600 + mi * 60 + sec) - static_cast<std::int64_t>(offset_min) * 60) * 1000 + ms;
}

}  // namespace tivra::time_text
