/*
 * Holds two fixed allow lists, one of shell commands by window and one of addresses that may be
 * opened, with the check for each. Whatever no entry names is refused.
 */
#include "kernel/permissions.h"

#include <algorithm>

namespace tivra::till {

const std::vector<WindowPermissions>& web_ui_permissions() {
  // Built on the first call and kept until the process ends, so the returned reference stays
  // valid.
  static const std::vector<WindowPermissions> table = {
      {"main",
       {"plugin:event|listen", "plugin:event|unlisten", "plugin:opener|open_url", "plugin:sql|load",
        "plugin:sql|select", "plugin:sql|execute", "plugin:webview|create_webview_window", "plugin:webview|print",
        "plugin:window|close", "plugin:window|destroy", "plugin:window|get_all_windows",
        "plugin:window|internal_toggle_maximize", "plugin:window|is_fullscreen", "plugin:window|is_maximized",
        "plugin:window|minimize", "plugin:window|set_focus", "plugin:window|set_fullscreen",
        "plugin:window|start_dragging", "plugin:window|toggle_maximize"}},
      {"customer-display", {"plugin:sql|load", "plugin:sql|select", "plugin:window|close"}},
  };
  return table;
}

bool shell_command_permitted(std::string_view window, std::string_view command) {
  for (const auto& entry : web_ui_permissions())
    if (entry.window == window)
      return std::find(entry.commands.begin(), entry.commands.end(), command) != entry.commands.end();
  return false;
}

const std::vector<std::string_view>& opener_url_scope() {
  static const std::vector<std::string_view> scope = {
      "https://wa.me/*", "https://status.tivra.app/*", "https://feedback.tivra.app/*", "https://tivra.app/*",
      "mailto:*",
  };
  return scope;
}

bool opener_url_permitted(std::string_view url) {
  for (std::string_view pattern : opener_url_scope()) {
    if (pattern.ends_with('*')) {
      // Only the star is cut off, so "mailto:*" matches whatever starts with "mailto:". In the
      // https patterns the slash before the star stays in the prefix, so a longer host name with
      // the same beginning does not match.
      if (url.starts_with(pattern.substr(0, pattern.size() - 1))) return true;
    } else if (url == pattern) {
      return true;
    }
  }
  return false;
}

}  // namespace tivra::till
