/*
 * Conversions between Unix milliseconds and time text are checked against fixed pairs, round trips
 * and refused forms.
 */
#include "core/time_text.h"

#include <gtest/gtest.h>

namespace tivra::time_text {

TEST(TimeText, FormatsUtcWithNumericOffset) {
  EXPECT_EQ(format_utc(0), "1970-01-01T00:00:00.000+00:00");
  EXPECT_EQ(format_utc(1'781'494'200'123), "2026-06-15T03:30:00.123+00:00");
  // One millisecond before the epoch must fall on the previous day, which needs division rounding
  // down.
  EXPECT_EQ(format_utc(-1), "1969-12-31T23:59:59.999+00:00");
  EXPECT_EQ(format_utc(951'782'400'000, 0), "2000-02-29T00:00:00+00:00");
  EXPECT_EQ(format_utc(5, 6), "1970-01-01T00:00:00.005000+00:00");
  EXPECT_EQ(format_with_offset(0, -(5 * 3600 + 30 * 60), 0), "1969-12-31T18:30:00-05:30");
}

TEST(TimeText, ParsesWhatItWritesAndOtherForms) {
  // The last value is the final millisecond of year 9999, the end of four-digit years.
  for (std::int64_t ms : {0ll, 1'781'494'200'123ll, -1ll, 253'402'300'799'999ll}) EXPECT_EQ(parse(format_utc(ms)), ms);
  EXPECT_EQ(parse("2026-06-15T05:30:00.123+02:00"), 1'781'494'200'123);
  // Lower-case letters are accepted, and the fourth fraction digit is cut off, not rounded.
  EXPECT_EQ(parse("2026-06-15t03:30:00.1239z"), 1'781'494'200'123);
  EXPECT_EQ(parse("2026-06-15 03:30:00Z"), 1'781'494'200'000);
}

// Among these, 2026 is no leap year, an offset is required, and it needs its colon.
TEST(TimeText, RefusesMalformedTimes) {
  for (const char* text :
       {"", "2026-06-15", "2026-06-15T03:30:00", "2026-13-01T00:00:00Z", "2026-02-29T00:00:00Z", "2026-06-15T24:00:00Z",
        "2026-06-15T03:30:00.Z", "2026-06-15T03:30:00+0200", "2026-06-15T03:30:00Zx", " 2026-06-15T03:30:00Z"})
    EXPECT_FALSE(parse(text).has_value()) << text;
}

}  // namespace tivra::time_text
