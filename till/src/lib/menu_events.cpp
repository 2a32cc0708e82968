/*
 * Turns the shell's menu items, second starts and page loads into page events, window operations
 * and display-size steps. Results of window and event calls are dropped, so a failure stops
 * nothing. The load hook is a process-wide function that start-up stores and page loads read,
 * under one mutex.
 */
#include "lib/menu_events.h"

#include <mutex>

#include "lib/display_size.h"

namespace tivra::till {

namespace {

std::mutex g_mark_mutex;
MarkUpOnce g_mark_up_once;

}  // namespace

void handle_menu_event(App& app, std::string_view item) {
  if (item == "open-about") {
    (void)app.emit("tivra://open-about", "null");
  } else if (item == "open-settings") {
    (void)app.emit("tivra://open-settings", "null");
  } else if (item == "view-reload") {
    if (auto main = app.window("main")) (void)main->eval("window.location.reload()");
  } else if (item == "view-zoom-in") {
    step_display_size_from_menu(app, Step::larger);
  } else if (item == "view-zoom-out") {
    step_display_size_from_menu(app, Step::smaller);
  } else if (item == "view-zoom-reset") {
    step_display_size_from_menu(app, Step::reset);
  }
}

void on_second_instance(App& app) {
  auto main = app.window("main");
  if (!main) return;
  (void)main->unminimize();
  (void)main->show();
  (void)main->set_focus();
}

void set_mark_up_once(MarkUpOnce mark) {
  std::lock_guard lock(g_mark_mutex);
  g_mark_up_once = std::move(mark);
}

void on_main_page_load(App& app, const std::string& label, bool finished) {
  if (label != "main" || !finished) return;
  MarkUpOnce mark;
  {
    std::lock_guard lock(g_mark_mutex);
    // Copied under the lock and called after it, so a slow hook holds up nobody and one that calls
    // set_mark_up_once doesn't deadlock.
    mark = g_mark_up_once;
  }
  if (mark) mark(app);
}

}  // namespace tivra::till
