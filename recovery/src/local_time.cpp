/*
 * Pairs a UTC instant with the local offset and formats it by shifting the seconds and splitting
 * them into calendar fields. Formatting uses the stored offset, so a later zone change does not
 * alter the text.
 */
#include "recovery/src/local_time.h"

#include <cstdlib>
#include <ctime>

#include <fmt/format.h>

#include "core/time_text.h"

namespace tivra::recovery {

namespace {

struct Civil {
  std::int64_t year;
  unsigned month, day, hour, minute, second;
};

Civil wall_time(const LocalTime& t) {
  const std::int64_t local = t.utc.seconds + t.offset_seconds;
  std::int64_t days = local / 86400;
  std::int64_t rest = local % 86400;
  // Division truncates toward zero, so times before 1970 need a borrow: -1 gives day 0 and rest
  // -1, corrected to day -1 and 86399, which is 23:59:59.
  if (rest < 0) rest += 86400, --days;
  Civil c{};
  time_text::civil_from_days(days, c.year, c.month, c.day);
  c.hour = static_cast<unsigned>(rest / 3600);
  c.minute = static_cast<unsigned>(rest % 3600 / 60);
  c.second = static_cast<unsigned>(rest % 60);
  return c;
}

std::string fraction(std::uint32_t nanos) {
  if (nanos == 0) return "";
  // Trailing zeros stay within a group of three: 250,000,000 gives ".250".
  if (nanos % 1'000'000 == 0) return fmt::format(".{:03}", nanos / 1'000'000);
  if (nanos % 1'000 == 0) return fmt::format(".{:06}", nanos / 1'000);
  return fmt::format(".{:09}", nanos);
}

}  // namespace

LocalTime to_local(const backup::UtcTime& utc) {
  const std::time_t seconds = static_cast<std::time_t>(utc.seconds);
  std::tm tm{};
  // If the conversion fails, the instant is kept with offset 0.
  if (::localtime_r(&seconds, &tm) == nullptr) return {utc, 0};
  return {utc, static_cast<std::int32_t>(tm.tm_gmtoff)};
}

LocalTime local_now() { return to_local(backup::utc_now()); }

std::string format_local_rfc3339(const LocalTime& t) {
  const Civil c = wall_time(t);
  // The sign is written separately, so -19800 becomes 330 minutes and "-05:30".
  const int offset = std::abs(t.offset_seconds) / 60;
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}{}{:02}:{:02}", c.year, c.month, c.day, c.hour, c.minute,
                     c.second, fraction(t.utc.nanos), t.offset_seconds < 0 ? '-' : '+', offset / 60, offset % 60);
}

std::string format_folder_stamp(const LocalTime& t) {
  const Civil c = wall_time(t);
  return fmt::format("{:04}-{:02}-{:02} {:02}{:02}{:02}", c.year, c.month, c.day, c.hour, c.minute, c.second);
}

}  // namespace tivra::recovery
