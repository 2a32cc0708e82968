// Where the till's subsystems join the start-up: their commands go into the
// command table, each registrar handed the state its commands use, and the
// state that other work reaches goes into the application. Each subsystem
// adds its own line to these functions when it lands; a command that no
// subsystem registered answers "Command <name> not found".
#pragma once

#include <filesystem>

#include "lib/app.h"
#include "lib/dispatcher.h"
#include "printing/commands/print_commands.h"

namespace tivra::till {

// The start-up's other joins: safe update's start-up guard (run before the
// shell exists) and its marking of the running version as come up (on the
// first load of window "main").
void join_start_up();

// Every command of the till and of the shell's plug-ins.
void register_commands(CommandTable& table, const printing::PrintingState& printing);

// The printing states that work outside the commands reaches: the job
// history (the safe update's busy check) and the Bluetooth LE states (the
// keep-alive). The safe update's own state is registered with the start-up
// guard's answer, just before.
void register_managed_state(App& app, const printing::PrintingState& printing);

// The setup step's last piece: opens the logo cache ("cache" then "logos"
// under the data folder) into the one the print commands were handed.
Result<void> open_logo_cache_for(printing::LogoCache& logos, const std::filesystem::path& data_dir);

}  // namespace tivra::till
