/*
 * Pins the text forms of UtcTime, mostly by going both ways: what format_rfc3339 writes must parse
 * back to the same time. The refusal cases mark where parse_rfc3339 must give nothing, and the
 * compact stamp is checked for writing alone.
 */
#include "backup/src/utc_time.h"

#include <gtest/gtest.h>

namespace tivra::backup {
namespace {

// 2026-12-14T00:00:00Z
constexpr std::int64_t dec14 = 1797206400;

TEST(UtcTimeText, FractionHasTheFewestOfThreeSixOrNineDigits) {
  // Nanoseconds count forward from the second, also before 1970: {-1, 500'000'000} is half a
  // second before the epoch, hence 23:59:59.500.
  const struct {
    UtcTime t;
    const char* text;
  } cases[] = {
      {{dec14, 0}, "2026-12-14T00:00:00Z"},
      {{dec14 + 3661, 250'000'000}, "2026-12-14T01:01:01.250Z"},
      {{dec14, 123'456'700}, "2026-12-14T00:00:00.123456700Z"},
      {{dec14, 1'000}, "2026-12-14T00:00:00.000001Z"},
      {{0, 0}, "1970-01-01T00:00:00Z"},
      {{-1, 500'000'000}, "1969-12-31T23:59:59.500Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_rfc3339(c.t), c.text);
    EXPECT_EQ(parse_rfc3339(c.text), c.t) << c.text;
  }
}

TEST(UtcTimeText, OffsetsAreConvertedToUtc) {
  EXPECT_EQ(parse_rfc3339("2026-12-14T01:00:00+01:00"), (UtcTime{dec14, 0}));
  // 19:30 at four and a half hours behind UTC is 24:00, the midnight that starts the 14th.
  EXPECT_EQ(parse_rfc3339("2026-12-13T19:30:00.5-04:30"), (UtcTime{dec14, 500'000'000}));
}

TEST(UtcTimeText, RefusesWhatIsNoDateTime) {
  for (const char* bad :
       {"", "2026-12-14", "2026-12-14T00:00:00", "2026-13-01T00:00:00Z", "2026-02-29T00:00:00Z", "2026-12-14T24:00:00Z",
        "2026-12-14T00:00:00.Z", "2026-12-14T00:00:00Z ", "2026-12-14T00:00:00+0100", "x026-12-14T00:00:00Z"})
    EXPECT_FALSE(parse_rfc3339(bad)) << bad;
}

// The files hold four-digit years: an offset must not carry a time past
// them, or the file written next would no longer read.
TEST(UtcTimeText, RefusesOffsetsThatLeaveTheFourDigitYears) {
  for (const char* bad : {"0000-01-01T00:00:00+00:01", "9999-12-31T23:59:59-00:01"})
    EXPECT_FALSE(parse_rfc3339(bad)) << bad;
  // The two edges with offsets land exactly on the first and last whole second allowed.
  for (const char* edge : {"0000-01-01T00:00:00Z", "0000-01-01T00:01:00+00:01", "9999-12-31T23:59:59.999999999Z",
                           "9999-12-31T23:58:59-00:01"}) {
    const auto t = parse_rfc3339(edge);
    ASSERT_TRUE(t) << edge;
    EXPECT_EQ(parse_rfc3339(format_rfc3339(*t)), t) << edge;
  }
}

TEST(UtcTimeText, CompactStampForSetAsideFiles) {
  // 123'999'999 ns gives .123: the milliseconds are cut, not rounded.
  EXPECT_EQ(format_compact_millis({dec14 - 86400 + 23 * 3600 + 44 * 60 + 45, 123'999'999}), "20261213T234445.123");
}

}  // namespace
}  // namespace tivra::backup
