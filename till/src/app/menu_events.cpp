/*
 * Routes shell events to the till: menu items become page events, a reload or display-size steps,
 * a later start raises window "main", and that window's finished load runs the mark-up callback.
 * Handlers that need the window look it up each time and do nothing when it is gone.
 */
#include "app/menu_events.h"

namespace tivra::till {

void handle_menu_event(App& app, std::string_view item, const SharedDisplaySize& display_size) {
  if (item == "open-about") {
    (void)app.emit("tivra://open-about", "null");
  } else if (item == "open-settings") {
    (void)app.emit("tivra://open-settings", "null");
  } else if (item == "view-reload") {
    if (auto main = app.window("main")) (void)main->eval("window.location.reload()");
  } else if (item == "view-zoom-in") {
    step_display_size_from_menu(app, display_size, Step::larger);
  } else if (item == "view-zoom-out") {
    step_display_size_from_menu(app, display_size, Step::smaller);
  } else if (item == "view-zoom-reset") {
    step_display_size_from_menu(app, display_size, Step::reset);
  }
}

void on_second_instance(App& app) {
  auto main = app.window("main");
  if (!main) return;
  (void)main->unminimize();
  (void)main->show();
  (void)main->set_focus();
}

void on_main_page_load(App& app, const std::string& label, bool finished, const MarkUpOnce& mark_up_once) {
  if (label != "main" || !finished) return;
  // Calling an empty std::function would throw, so an unset callback is skipped.
  if (mark_up_once) mark_up_once(app);
}

}  // namespace tivra::till
