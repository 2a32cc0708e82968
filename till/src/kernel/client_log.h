// The page's log command: `log_client_event` turns one message of the web
// page into one record of the till's log under the target "webview".
#pragma once

#include <string>
#include <string_view>

#include "core/log.h"
#include "kernel/dispatcher.h"

namespace tivra::till {

inline constexpr std::size_t client_log_max_code_points = 4000;

// "warn" and "error" (exactly) keep their level; anything else is info.
log::Level client_log_level(std::string_view level);

// The message as it is logged: its first 4,000 code points, with control
// characters written as escapes, so that a page cannot forge log lines.
std::string client_log_text(std::string_view message);

void register_client_log_commands(CommandTable& table);

}  // namespace tivra::till
