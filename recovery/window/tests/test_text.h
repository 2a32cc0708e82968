// A text cache for a test program, built under the fixed fontconfig file so
// that fallback faces do not depend on the machine.
#pragma once

#include <cstdlib>

#include "recovery/window/text_cache.h"

namespace tivra::recovery::window::testing {

inline TextCache& test_text_cache() {
  static TextCache* cache = [] {
    ::setenv("FONTCONFIG_FILE", TIVRA_TEST_FONTCONFIG, 1);
    return new TextCache();
  }();
  return *cache;
}

// The leftmost and rightmost columns holding ink brighter than the
// background, or (-1, -1).
inline std::pair<int, int> ink_columns(Canvas& canvas) {
  const std::uint32_t* p = canvas.begin_pixels();
  int lo = -1, hi = -1;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x)
      if ((p[y * canvas.stride_words() + x] & 0x00FFFFFFu) != 0) {
        if (lo < 0 || x < lo) lo = x;
        hi = std::max(hi, x);
      }
  canvas.end_pixels();
  return {lo, hi};
}

}  // namespace tivra::recovery::window::testing
