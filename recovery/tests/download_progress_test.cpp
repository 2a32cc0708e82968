// The download's console line: what it says and when it is printed.
#include <gtest/gtest.h>

#include "recovery/src/download_progress.h"

namespace tivra::recovery {
namespace {

using namespace std::chrono_literals;

TEST(DownloadProgress, PrintsAtMostOnceASecondNeverTwiceAlikeAndAlwaysTheEnd) {
  // An hour past the clock's zero, so that no step falls on a zero time point.
  const auto t0 = std::chrono::steady_clock::time_point{} + 1h;
  DownloadProgress p{"Tivra 0.4.8", {}, {}};
  struct Step {
    std::uint64_t received;
    std::chrono::milliseconds at;
    std::optional<std::string> line;
  };
  // The percentage is cut, not rounded: 49'999'999 of 50'000'000 shows 99% beside 50.0 MB. The
  // step at 2500 ms prints nothing and must not restart the second, or the line at 2600 ms, 1.6 s
  // after the last one printed, would be held back.
  const Step steps[] = {
      {0, 0ms, "Tivra 0.4.8: 0.0 MB of 50.0 MB (0%)"},
      {12'345'678, 400ms, std::nullopt},  // within the second
      {12'345'678, 1000ms, "Tivra 0.4.8: 12.3 MB of 50.0 MB (24%)"},
      {12'349'999, 2500ms, std::nullopt},  // the same text
      {49'999'999, 2600ms, "Tivra 0.4.8: 50.0 MB of 50.0 MB (99%)"},
      {50'000'000, 2700ms, "Tivra 0.4.8: 50.0 MB of 50.0 MB (100%)"},  // the end, within the second
  };
  for (const auto& s : steps) EXPECT_EQ(next_download_line(p, s.received, true, 50'000'000, t0 + s.at), s.line);
}

TEST(DownloadProgress, WithoutAKnownSizeShowsTheBytesAlone) {
  const auto t0 = std::chrono::steady_clock::time_point{} + 1h;
  DownloadProgress p{"installer", {}, {}};
  EXPECT_EQ(next_download_line(p, 0, false, 0, t0), "installer: 0.0 MB");
  EXPECT_EQ(next_download_line(p, 0, false, 0, t0 + 5s), std::nullopt);
  EXPECT_EQ(next_download_line(p, 1'950'000, true, 0, t0 + 6s), "installer: 1.9 MB") << "a zero total is no size";
  // Twice the total has arrived, in numbers so large that multiplying by 100 would overflow 64
  // bits; the line must still show 100%, not 200%.
  EXPECT_EQ(next_download_line(p, UINT64_MAX, true, UINT64_MAX / 2, t0 + 7s).value_or("").substr(0, 10), "installer:");
  EXPECT_TRUE(p.last_line.ends_with("(100%)")) << p.last_line;
}

}  // namespace
}  // namespace tivra::recovery
