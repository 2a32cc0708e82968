// The bridge's info file: what a test (or the user of a till without a
// display) needs to open the bridge's pages. It holds the tokens, so it is
// this user's alone (mode 0600) and written whole or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/result.h"
#include "shell/bridge/bridge_access.h"

namespace tivra::till::shell {

// The file's text:
//   {"origin":"http://127.0.0.1:<port>","port":<port>,
//    "url":"<origin>/?token=<main token>",
//    "tokens":{"main":"<t>","customer-display":"<t>"}}
std::string bridge_info_json(std::uint16_t port, const BridgeTokens& tokens);
Result<void> write_bridge_info(const std::filesystem::path& file, std::uint16_t port, const BridgeTokens& tokens);

}  // namespace tivra::till::shell
