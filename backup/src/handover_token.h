// The one-time token of the till's hand-over: the start-up guard records it
// with the pending update and gives it to the recovery tool it starts, and
// the tool spares the PIN for the update's automatic restore only when it is
// given the recorded token, which it takes away as it checks it. A restore
// command typed by hand during a pending update therefore still asks the PIN.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "backup/src/error.h"

namespace tivra::backup {

// The environment variable that carries the token to the recovery tool.
inline constexpr const char* handover_token_env = "TIVRA_HANDOVER_TOKEN";

// 32 bytes from the system's random source, as 64 lowercase hex digits.
Expected<std::string> make_handover_token();

// Every byte is looked at, whatever the first difference.
bool handover_tokens_equal(std::string_view recorded, std::string_view offered);

// Records the token with the pending update. Without a pending update there
// is nothing for the token to spare, and nothing is written.
Status record_handover_token(const std::filesystem::path& data_dir, const std::string& token);

// Whether the offered token is the one recorded; a matching token is removed
// in the same transaction, so it serves once. A failed transaction matches
// nothing.
bool take_handover_token(const std::filesystem::path& data_dir, std::string_view offered);

}  // namespace tivra::backup
