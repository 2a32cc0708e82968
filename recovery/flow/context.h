// What the flow adds to the run's AppContext (recovery/src/app_context.h):
// the screen sink, through which every screen the flow decides on reaches
// whoever shows it (the recovery window, or the console without one), and
// the one way a screen is made the context's current one.
#pragma once

#include <memory>

#include "recovery/src/app_context.h"

namespace tivra::recovery {

using std::filesystem::path;

class ScreenSink {
 public:
  virtual ~ScreenSink() = default;
  virtual void publish(const Screen& screen) = 0;
};
using SinkPtr = std::shared_ptr<ScreenSink>;

// Stores a copy as the context's screen and answers it.
Screen publish_screen(AppContext& context, Screen screen);

}  // namespace tivra::recovery
