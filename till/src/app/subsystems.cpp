/*
 * Makes the states of one start and hands them to the commands and hooks that use them. The
 * guard's answer feeds new_till_states, whose result feeds register_commands and mark_up_once_of;
 * open_logo_cache_for comes last and fills a cache already handed out. Shared pointers let a
 * command and a hook work on the same object.
 */
#include "app/subsystems.h"

#include "app/safe_update_start_up.h"
#include "downloads/commands.h"
#include "kernel/client_log.h"
#include "offline_db/sql_commands.h"
#include "offline_unlock/commands.h"
#include "printing/commands/ble_commands.h"
#include "printing/commands/discovery_commands.h"
#include "printing/logo/logo_cache.h"
#include "safe_update/came_up.h"
#include "safe_update/commands.h"

namespace tivra::till {

GuardAnswer run_start_up_guard(const std::optional<std::string>& data_dir, const AppContext& context) {
  return safe_update::start_up_guard(data_dir, context);
}

TillStates new_till_states(const GuardAnswer& guard, Runtime& runtime) {
  // The safe update's state first: making it reads the data folder the
  // guard has just checked.
  auto events = std::make_shared<PageEvents>();
  auto updates = guard.new_safe_update();
  // Takes events before the return below moves the pointer away.
  auto printing = printing::new_printing_state(services_of(runtime, events));
  return TillStates{std::move(events), std::move(updates), std::move(printing),
                    std::make_shared<DisplaySizeState>(runtime.blocking())};
}

void register_commands(CommandTable& table, const TillStates& states) {
  const printing::PrintingState& printing = states.printing;
  register_client_log_commands(table);
  safe_update::register_update_commands(table, states.updates, printing.jobs);
  register_display_size_commands(table, states.display_size);
  register_offline_unlock_commands(table);
  register_sql_commands(table);
  printing::register_discovery_commands(table);
  printing::register_print_commands(table, printing);
  printing::register_ble_commands(table, printing.ble_adapter, printing.ble_connections, printing.services);
  register_download_commands(table);
}

// The closure holds its own shared pointer, so it does not depend on the states object staying
// alive.
MarkUpOnce mark_up_once_of(const TillStates& states) {
  return [updates = states.updates](App& app) { safe_update::mark_up_once(app, updates); };
}

Result<void> open_logo_cache_for(printing::LogoCache& logos, const std::filesystem::path& data_dir) {
  auto cache = printing::open_logo_cache(data_dir);
  if (!cache) return error(cache.error().diagnostic());
  // Assigns into the existing object, so holders of it see the opened cache; on failure it is left
  // untouched.
  logos = std::move(cache).value();
  return {};
}

}  // namespace tivra::till
