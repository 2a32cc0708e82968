// Ending the till from a command or a task: after an installer was started
// or a revert was handed over to the recovery tool. The exit code is kept for
// the start-up to answer, and on the main thread the shell is asked to end
// its loop, so its own clean-up runs as when the last window closes.
#pragma once

#include <functional>
#include <optional>

#include "kernel/app.h"

namespace tivra::till {

// How the shell ends its loop; the start-up sets it, tests set their own.
using AppExitHandler = std::function<void(App&)>;
void set_app_exit_handler(AppExitHandler handler);

// Callable from any thread. Without a handler the process ends on the main
// thread with the code, after the log is flushed.
void request_app_exit(const App& app, int code);

// The code a request_app_exit asked for, if any.
std::optional<int> requested_exit_code();

}  // namespace tivra::till
