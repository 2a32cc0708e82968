// Where the till's subsystems join the start-up: their commands go into the
// command table and their managed state into the application, in the order
// that the start-up fixes. Each subsystem adds its own line to these two
// functions when it lands; a command that no subsystem registered answers
// "Command <name> not found".
#pragma once

#include <filesystem>

#include "lib/app.h"
#include "lib/dispatcher.h"

namespace tivra::till {

// The start-up's other joins: safe update's start-up guard (run before the
// shell exists) and its marking of the running version as come up (on the
// first load of window "main").
void join_start_up();

// Every command of the till and of the shell's plug-ins.
void register_commands(CommandTable& table);

// Managed state rows 2 to 6, in order: FontState, PrinterState,
// PrintJobManagerState, BleAdapterState, BleConnectionManager (row 1,
// SafeUpdate, is registered with the start-up guard's answer just before).
void register_managed_state(App& app);

// The setup step's last piece: opens the logo cache ("cache" then "logos"
// under the data folder) and registers it as managed state.
Result<void> open_logo_cache_for(App& app, const std::filesystem::path& data_dir);

}  // namespace tivra::till
