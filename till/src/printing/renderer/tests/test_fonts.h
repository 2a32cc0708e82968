// One FontState for a test program, built under the fixed fontconfig file so
// that fallback faces do not depend on the machine.
#pragma once

#include <cstdlib>
#include <memory>

#include "text/font_state.h"

namespace tivra::printing::testing {

inline FontState& test_font_state() {
  static std::unique_ptr<FontState> state = [] {
    ::setenv("FONTCONFIG_FILE", TIVRA_TEST_FONTCONFIG, 1);
    return new_font_state();
  }();
  return *state;
}

}  // namespace tivra::printing::testing
