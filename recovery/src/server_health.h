// The server's health check: one GET of "<api>/health" whose answer header
// "x-tivra-till-update" may name the lowest version the server accepts and
// the time from which it applies. Only a minimum that applies now stops a
// restore of an older version.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "backup/src/utc_time.h"

namespace tivra::recovery {

struct NoMinimum {
  friend bool operator==(const NoMinimum&, const NoMinimum&) = default;
};
struct MinimumLater {
  std::string minimum;
  backup::UtcTime from;
  friend bool operator==(const MinimumLater&, const MinimumLater&) = default;
};
struct MinimumNow {
  std::string minimum;
  friend bool operator==(const MinimumNow&, const MinimumNow&) = default;
};
struct Unreachable {
  friend bool operator==(const Unreachable&, const Unreachable&) = default;
};

using ServerCheck = std::variant<NoMinimum, MinimumLater, MinimumNow, Unreachable>;

// The server's API when TIVRA_API_URL names none.
inline constexpr const char* default_api_base = "https://api.grendlaft.com";

// TIVRA_API_URL when it is set and valid UTF-8, else the built-in base.
std::string api_base_url();

// The header's value read at `now`: parts "key=value" split at ';', keys
// "minimum" and "from" (an RFC 3339 date-time), others ignored.
ServerCheck read_till_update_header(std::optional<std::string_view> value, backup::UtcTime now);

// Asks the server; blocks for at most about 8 seconds. Only https
// addresses are asked, and plain http only on the loopback host.
ServerCheck check_server(const std::string& version);

}  // namespace tivra::recovery
