// What the bridge adds to the embedded page: its own script, served as a file
// of its own (no inline code, so the page's content-security policy holds),
// ahead of the page's scripts so the shell's global object exists before the
// front end looks for it.
#pragma once

#include <string>
#include <string_view>

namespace tivra::till::shell {

inline constexpr std::string_view bridge_script_path = "/__tivra/bridge.js";
inline constexpr std::string_view bridge_socket_path = "/__tivra/ipc";

// index.html with <script src="/__tivra/bridge.js" data-label="<label>"></script>
// before its first script, or at the end of its head when it has none.
std::string inject_bridge_script(std::string_view html, std::string_view label);

// The served bridge script: the WebSocket transport wrapped around the
// shell's global script (shell_global.js), telling the page `platform` and
// the origin of its server.
std::string bridge_script(std::string_view shell_global_js, std::string_view platform, std::string_view server_url,
                          std::string_view demo_printer);

}  // namespace tivra::till::shell
