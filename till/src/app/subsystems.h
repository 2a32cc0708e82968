// Where the till's subsystems join the start-up: the safe update's start-up
// guard, the states that the commands and the shell's hooks share (made once
// and handed to each registrar and hook that uses them), and the command
// table. Each subsystem adds its own line to these functions when it lands;
// a command that no subsystem registered answers "Command <name> not found".
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/display_size.h"
#include "app/menu_events.h"
#include "app/run.h"
#include "kernel/app.h"
#include "kernel/app_config.h"
#include "kernel/dispatcher.h"
#include "kernel/services.h"
#include "printing/commands/print_commands.h"

namespace tivra::till {

// Safe update's start-up guard, run before the shell exists: it takes
// app.lock, may run the database migrations and may end the process itself
// when it hands over to the recovery tool.
GuardAnswer run_start_up_guard(const std::optional<std::string>& data_dir, const AppContext& context);

// The states of this start, in the order they are made: the pages' events
// (joined to the application by the setup), the safe update's (from the
// guard's answer), the printing subsystem's (its work on `runtime`, its
// events through `events`), the display size's (whose changes run one at a
// time on `runtime`'s blocking pool).
struct TillStates {
  std::shared_ptr<PageEvents> events;
  std::shared_ptr<safe_update::SafeUpdate> updates;
  printing::PrintingState printing;
  SharedDisplaySize display_size;
};
TillStates new_till_states(const GuardAnswer& guard, Runtime& runtime);

// Every command of the till and of the shell's plug-ins, each registrar
// handed the states its commands use.
void register_commands(CommandTable& table, const TillStates& states);

// What marks the running version as come up when window "main" has loaded.
MarkUpOnce mark_up_once_of(const TillStates& states);

// The setup step's last piece: opens the logo cache ("cache" then "logos"
// under the data folder) into the one the print commands were handed.
Result<void> open_logo_cache_for(printing::LogoCache& logos, const std::filesystem::path& data_dir);

}  // namespace tivra::till
