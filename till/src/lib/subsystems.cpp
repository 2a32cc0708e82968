#include "lib/subsystems.h"

#include "lib/client_log.h"
#include "lib/display_size.h"
#include "lib/menu_events.h"
#include "lib/run.h"
#include "offline_db/sql_commands.h"
#include "offline_unlock/commands.h"
#include "printing/ble/ble_commands.h"
#include "printing/commands/print_commands.h"
#include "printing/commands/status_monitor.h"
#include "printing/jobs/job_manager.h"
#include "printing/logo/logo_cache.h"
#include "printing/renderer/font_state.h"
#include "printing/transport/discovery.h"
#include "safe_update/came_up.h"
#include "safe_update/commands.h"
#include "safe_update/start_up.h"

namespace tivra::till {

void join_start_up() {
  set_start_up_guard(safe_update::start_up_guard);
  set_mark_up_once(safe_update::mark_up_once);
}

void register_commands(CommandTable& table) {
  register_client_log_commands(table);
  safe_update::register_update_commands(table);
  register_display_size_commands(table);
  register_offline_unlock_commands(table);
  register_sql_commands(table);
  printing::register_discovery_commands(table);
  printing::register_print_commands(table);
  printing::register_ble_commands(table);
}

void register_managed_state(App& app) {
  // The safe update's state comes with the start-up guard's answer, before
  // this; the printing subsystems make theirs here.
  app.manage<printing::FontState>(printing::new_font_state());
  app.manage(std::make_shared<printing::PrinterState>());
  app.manage(std::make_shared<printing::PrintJobManagerState>());
  printing::register_ble_state(app);
}

Result<void> open_logo_cache_for(App& app, const std::filesystem::path& data_dir) {
  auto cache = printing::open_logo_cache(data_dir);
  if (!cache) return error(cache.error().diagnostic());
  app.manage(std::make_shared<printing::LogoCache>(std::move(cache).value()));
  return {};
}

}  // namespace tivra::till
