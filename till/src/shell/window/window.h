// The till's window: the page in a WebKitGTK view on the GTK main loop, with
// its "app" and "tivra-doc" schemes, its further windows (the customer
// display), the hidden print surfaces for HTML documents, and a WebDriver
// session on request. Only this module needs GTK and WebKitGTK; the browser
// bridge runs without them.
#pragma once

#include <memory>

#include "core/result.h"
#include "kernel/app.h"
#include "kernel/dispatcher.h"
#include "shell/shell.h"

namespace tivra::till::shell {

// The window branch of shell::run: opens window "main" (1280 x 800,
// "index.html"), calls the hooks and runs the main loop until the last window
// has closed. Answers the exit code; an error when GTK finds no display.
Result<int> run_window(const Options& options, std::shared_ptr<Runtime> runtime, const CommandTable& commands,
                       Hooks hooks, SingleInstance& instance);

}  // namespace tivra::till::shell
