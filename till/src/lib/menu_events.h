// The shell's own events that the till answers without a command: menu items,
// a later start of the program, and page loads.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "lib/app.h"

namespace tivra::till {

// "open-about", "open-settings", "view-reload", "view-zoom-in",
// "view-zoom-out" and "view-zoom-reset"; any other item is ignored.
void handle_menu_event(App& app, std::string_view item);

// A later start reached this till: bring window "main" forward (unminimise,
// show, focus; each step tried even when the one before failed).
void on_second_instance(App& app);

// Called by the start-up with what marks the running version as come up;
// safe update joins here when it lands.
using MarkUpOnce = std::function<void(App&)>;
void set_mark_up_once(MarkUpOnce mark);

// A page finished (or began) loading: for window "main", when finished, the
// version is marked as come up (once; later loads do nothing more).
void on_main_page_load(App& app, const std::string& label, bool finished);

}  // namespace tivra::till
