/*
 * Connects the subsystems to the start-up by passing their hooks, commands and shared state to the
 * places that use them. The commands and the managed state draw on the same printing state, so
 * work outside a command meets the same jobs and connections.
 */
#include "lib/subsystems.h"

#include "lib/client_log.h"
#include "lib/display_size.h"
#include "lib/menu_events.h"
#include "lib/run.h"
#include "offline_db/sql_commands.h"
#include "offline_unlock/commands.h"
#include "printing/commands/ble_commands.h"
#include "printing/commands/discovery_commands.h"
#include "printing/commands/print_commands.h"
#include "printing/commands/status_monitor.h"
#include "printing/jobs/job_manager.h"
#include "printing/logo/logo_cache.h"
#include "printing/renderer/font_state.h"
#include "safe_update/came_up.h"
#include "safe_update/commands.h"
#include "safe_update/start_up.h"

namespace tivra::till {

void join_start_up() {
  set_start_up_guard(safe_update::start_up_guard);
  set_mark_up_once(safe_update::mark_up_once);
}

void register_commands(CommandTable& table, const printing::PrintingState& printing) {
  register_client_log_commands(table);
  safe_update::register_update_commands(table);
  register_display_size_commands(table);
  register_offline_unlock_commands(table);
  register_sql_commands(table);
  printing::register_discovery_commands(table);
  printing::register_print_commands(table, printing);
  printing::register_ble_commands(table, printing.ble_adapter, printing.ble_connections);
}

// Pass the same printing state as to register_commands; with another, the managed Bluetooth LE
// state would not be the one the commands were handed.
void register_managed_state(App& app, const printing::PrintingState& printing) {
  // The safe update's state comes with the start-up guard's answer, before
  // this. Of the printing states, only those that work outside a command
  // reaches are managed; the commands were handed theirs.
  app.manage(printing.jobs);
  printing::manage_ble_state(app, printing.ble_adapter, printing.ble_connections);
}

Result<void> open_logo_cache_for(printing::LogoCache& logos, const std::filesystem::path& data_dir) {
  auto cache = printing::open_logo_cache(data_dir);
  // A failed opening returns its diagnostic text and leaves the caller's cache as it was.
  if (!cache) return error(cache.error().diagnostic());
  // Moved into the caller's existing object, so those already holding a reference to it see the
  // opened cache.
  logos = std::move(cache).value();
  return {};
}

}  // namespace tivra::till
