// The time text of the screens: the local offset of each instant and the
// fraction shown in the fewest of 3, 6 or 9 digits that hold it.
#include "recovery/flow/screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace tivra::recovery {
namespace {

TEST(LocalTimeText, CarriesTheOffsetOfItsInstantAndOnlyTheFractionItHas) {
  ::setenv("TZ", "EET-2", 1);  // two hours east of UTC, no summer time
  ::tzset();
  const std::int64_t dec14 = 1797206400;
  EXPECT_EQ(to_local(backup::UtcTime{dec14, 0}).offset_seconds, 7200);
  const struct {
    LocalTime t;
    const char* text;
  } cases[] = {
      {{{dec14, 0}, 7200}, "2026-12-14T02:00:00+02:00"},
      {{{dec14, 120'000'000}, 7200}, "2026-12-14T02:00:00.120+02:00"},
      {{{dec14, 123'456'000}, 0}, "2026-12-14T00:00:00.123456+00:00"},
      {{{dec14, 1}, -16200}, "2026-12-13T19:30:00.000000001-04:30"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_local_rfc3339(c.t), c.text);
  ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
}  // namespace tivra::recovery
