// RFC 3339 time text, written and read by our own code (the standard library
// of GCC 12 has no calendar formatting or parsing). Times are milliseconds
// since the Unix epoch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tivra::time_text {

// Current wall-clock time in milliseconds since the epoch.
std::int64_t now_ms();

// "2026-12-15T03:30:00.123+00:00" for UTC: a numeric "+00:00", never "Z".
// `fraction_digits` is 0, 3, 6 or 9 (missing digits are zeros).
std::string format_utc(std::int64_t unix_ms, int fraction_digits = 3);

// The same in the machine's local time with its offset, such as
// "2026-12-15T05:30:00.123+02:00".
std::string format_local(std::int64_t unix_ms, int fraction_digits = 3);

// The same with an explicit offset from UTC in seconds.
std::string format_with_offset(std::int64_t unix_ms, int offset_seconds, int fraction_digits);

// Reads an RFC 3339 date-time ("YYYY-MM-DDTHH:MM:SS[.frac](Z|±HH:MM)"); "t"
// and a space are accepted for "T", "z" for "Z". Fractions beyond
// milliseconds are cut. None when the text is not such a time.
std::optional<std::int64_t> parse(std::string_view text);

// Days since the epoch of a civil date, and back (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d);
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d);

}  // namespace tivra::time_text
