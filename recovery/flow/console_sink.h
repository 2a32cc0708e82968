// The screen sink of a run without a window: the name of each restore step
// ("Closing", "Restoring", "Installing", "Starting") on its own line, and
// nothing for the other screens, which the exit code reports.
#pragma once

#include <iostream>
#include <mutex>

#include "recovery/flow/context.h"

namespace tivra::recovery {

class ConsoleSink : public ScreenSink {
 public:
  explicit ConsoleSink(std::ostream& out = std::cerr) : out_(out) {}
  void publish(const Screen& screen) override;

 private:
  std::mutex mutex_;
  std::ostream& out_;
};

}  // namespace tivra::recovery
