// What the program asks of the recovery window: open it, run its event loop
// on the calling thread until it closes, and send every screen the flow
// publishes through the window's own ScreenSink (the console sink's
// counterpart). The progress window of an automatic restore is given a
// worker start, which it calls once with its sink before its loop runs.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/result.h"
#include "recovery/flow/context.h"
#include "recovery/src/cli.h"

namespace tivra::recovery {

using FlowWorkerStart = std::function<void(const SinkPtr& window_sink)>;

class WindowOpener {
 public:
  virtual ~WindowOpener() = default;
  // Blocks until the window has closed; an error when it could not open (or
  // its loop failed). `worker_start` empty: no flow worker (the window
  // command); `auto_close`: the window closes itself that long after its
  // first Done screen.
  virtual Result<void> open(std::optional<Lang> lang, const ContextPtr& context, FlowWorkerStart worker_start,
                            std::optional<std::chrono::seconds> auto_close) = 0;
};

// The window this program is built with (recovery/window). When it cannot
// open, the window command ends with 1 and an automatic restore goes on
// without a window.
std::unique_ptr<WindowOpener> built_in_window();

}  // namespace tivra::recovery
