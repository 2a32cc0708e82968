// The till application's start-up: from the process start to the window's
// event loop, and the exit codes of a start that cannot go on (0 for a
// hand-over or a second start, 101 for a failed start).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/result.h"
#include "lib/app.h"
#include "lib/app_config.h"

namespace tivra::printing {
struct LogoCache;
}  // namespace tivra::printing

namespace tivra::till {

inline constexpr int exit_failed_start = 101;

// The start-up guard's answer: what this start must do.
struct GuardAnswer {
  bool second_start = false;  // another till holds app.lock
  // Registers what the answer leaves for the running till (safe update's
  // state); called first of the managed state.
  std::function<void(App&)> register_state;
  // Called first in the setup step (the guard's log lines into the log).
  std::function<void()> on_setup;
};

// Safe update joins the start-up here: its guard runs before the shell is
// built (it may end the process itself when it hands over to the recovery
// tool). Without one, the start proceeds with nothing to remember.
using StartUpGuard = std::function<GuardAnswer(const std::optional<std::string>& data_dir, const AppContext& context)>;
void set_start_up_guard(StartUpGuard guard);

// The setup step, called by the shell once window "main" exists; it opens
// the logo cache into `logos`.
Result<void> setup_app(App& app, const GuardAnswer& guard, printing::LogoCache& logos);

// The entry: runs the start-up and then the shell until the till closes.
int run(int argc, char** argv);

}  // namespace tivra::till
