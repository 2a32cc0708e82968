// The shell's own plug-in commands, which the page calls through the same
// dispatcher as the till's commands (the dispatcher checks the calling
// window's permissions first):
//   "plugin:event|listen"   {event, handler?}  -> subscription id
//   "plugin:event|unlisten" {event, eventId}   -> null
//   "plugin:opener|open_url" {url}             -> null; only addresses of the
//                                                 opener's allow-list
//   "plugin:window|<operation>"                -> on the calling page's own
//       window: close, destroy, minimize, toggle_maximize,
//       internal_toggle_maximize, set_focus, start_dragging (null);
//       is_maximized, is_fullscreen (boolean); set_fullscreen {value} (null);
//       get_all_windows (the labels)
//   "plugin:webview|create_webview_window"     -> opens (or brings forward)
//                                                 window "customer-display"
//                                                 at "/display"
//   "plugin:webview|print"                     -> prints the calling page
#pragma once

#include <functional>
#include <string>

#include "core/result.h"
#include "kernel/dispatcher.h"

namespace tivra::till::shell {

// Opens an address with the system's handler (browser, mail program).
using UrlLauncher = std::function<Result<void>(const std::string& url)>;

// The system's handler through GIO.
Result<void> launch_with_system(const std::string& url);

void register_shell_commands(CommandTable& table, UrlLauncher launcher = launch_with_system);

}  // namespace tivra::till::shell
