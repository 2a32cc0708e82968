// The script that gives a page the shell's global object `window.__TIVRA__`
// (shell_global.js, compiled in), completed with the transport of the shell
// that shows the page: the window's script-message handler, or the bridge's
// WebSocket.
#pragma once

#include <string>
#include <string_view>

namespace tivra::till::shell {

// The text of shell_global.js: one function expression (transport, info).
std::string_view shell_global_source();

// The whole script: shell_global.js called with `transport_js` (a JavaScript
// expression giving an object with send(cmd, args) and onEvent(deliver)) and
// the page's window label, platform, server origin and demo printer (empty:
// none), written as JSON literals.
std::string shell_global_script(std::string_view transport_js, std::string_view window_label, std::string_view platform,
                                std::string_view server_url, std::string_view demo_printer);

// The platform word the page is told: "linux" here.
std::string_view shell_platform();

}  // namespace tivra::till::shell
