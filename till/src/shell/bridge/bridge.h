// The browser bridge: the till without its window. The embedded page is
// served on 127.0.0.1 to any browser that holds a window's token, and its
// commands and events travel over a WebSocket, so the same page runs in
// Chromium (the engine of the product's own web view) for tests, or on a
// machine without a display.
//
// The windows are virtual: "main" exists from the start, "customer-display"
// once the page asks for it; each is every open page holding its token. The
// zoom of a window is kept and applied to each of its pages.
#pragma once

#include <memory>
#include <string>

#include "core/result.h"
#include "kernel/app.h"
#include "kernel/dispatcher.h"
#include "shell/shell.h"

namespace tivra::till::shell {

// The windows a bridge hands tokens out for.
inline constexpr const char* bridge_window_labels[] = {"main", "customer-display"};

// The bridge branch of shell::run: builds the shell on the GLib main loop,
// serves the page, calls the hooks and runs until SIGINT or SIGTERM, or until
// window "main" is closed. Answers the exit code.
Result<int> run_bridge(const Options& options, std::shared_ptr<Runtime> runtime, const CommandTable& commands,
                       Hooks hooks, SingleInstance& instance);

}  // namespace tivra::till::shell
