// The shell's own events that the till answers without a command: menu items,
// a later start of the program, and page loads.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/display_size.h"
#include "kernel/app.h"

namespace tivra::till {

// "open-about", "open-settings", "view-reload", "view-zoom-in",
// "view-zoom-out" and "view-zoom-reset" (steps of `display_size`); any other
// item is ignored.
void handle_menu_event(App& app, std::string_view item, const SharedDisplaySize& display_size);

// A later start reached this till: bring window "main" forward (unminimise,
// show, focus; each step tried even when the one before failed).
void on_second_instance(App& app);

// What marks the running version as come up (the safe update's, handed in
// by the start-up); only its first call marks anything.
using MarkUpOnce = std::function<void(App&)>;

// A page finished (or began) loading: for window "main", when finished, the
// version is marked as come up through `mark_up_once`.
void on_main_page_load(App& app, const std::string& label, bool finished, const MarkUpOnce& mark_up_once);

}  // namespace tivra::till
