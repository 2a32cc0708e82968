// The permissions that the shell grants to the pages of each window: which of
// the shell's own commands ("plugin:...") a window may call, and the link
// opener's allow-list. Everything not listed is refused.
#pragma once

#include <string_view>
#include <vector>

namespace tivra::till {

struct WindowPermissions {
  std::string_view window;
  std::vector<std::string_view> commands;
};

// The permission lists, window by window.
const std::vector<WindowPermissions>& web_ui_permissions();

bool shell_command_permitted(std::string_view window, std::string_view command);

// The addresses "plugin:opener|open_url" may open: patterns whose trailing
// "*" matches any rest.
const std::vector<std::string_view>& opener_url_scope();
bool opener_url_permitted(std::string_view url);

}  // namespace tivra::till
