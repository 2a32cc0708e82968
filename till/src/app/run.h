// The till application's start-up: from the process start to the window's
// event loop, and the exit codes of a start that cannot go on (0 for a
// hand-over or a second start, 101 for a failed start).
#pragma once

#include <functional>
#include <memory>

#include "app/display_size.h"
#include "core/result.h"
#include "kernel/app.h"
#include "kernel/app_config.h"

namespace tivra::printing {
struct LogoCache;
}  // namespace tivra::printing

namespace tivra::safe_update {
class SafeUpdate;
}  // namespace tivra::safe_update

namespace tivra::till {

inline constexpr int exit_failed_start = 101;

// The start-up guard's answer: what this start must do.
struct GuardAnswer {
  bool second_start = false;  // another till holds app.lock
  // Makes the safe update's state from what the answer leaves for the
  // running till; called once, when the till's states are made.
  std::function<std::shared_ptr<safe_update::SafeUpdate>()> new_safe_update;
  // Called first in the setup step (the guard's log lines into the log).
  std::function<void()> on_setup;
};

// The setup step, called by the shell once window "main" exists: it
// restores the display size into `display_size` and opens the logo cache
// into `logos`.
Result<void> setup_app(App& app, const GuardAnswer& guard, DisplaySizeState& display_size, printing::LogoCache& logos);

// The entry: runs the start-up and then the shell until the till closes.
int run(int argc, char** argv);

}  // namespace tivra::till
