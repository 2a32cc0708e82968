// The one way the till's updater reaches the network: an HTTP GET of an
// update or package address, on libcurl. Only https addresses are allowed,
// and plain http only to a loopback host (the tests' own servers); every
// redirect is held to the same rule. A transfer has a size cap, a stall
// limit (connecting, or less data than a floor speed for that long, so a
// trickle of a byte a second stalls as silence does) and an overall time
// limit, and a body that differs from its announced length is refused.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/expected.h"
#include "core/result.h"

namespace tivra::safe_update {

struct HttpLimits {
  std::uint64_t max_bytes = 0;
  std::chrono::milliseconds stall{30'000};  // connecting, or below the floor for this long
  std::uint64_t floor_bytes_per_second = 1024;
  std::chrono::seconds overall{900};
  int max_redirects = 5;
};

struct HttpAnswer {
  long status = 0;
  std::string reason;  // the status line's reason phrase, or the usual one for the code
  std::optional<std::uint64_t> content_length;
  std::vector<std::uint8_t> body;  // only for a 2xx answer
  // The last answer's header lines as name (lower-cased) and trimmed value.
  std::vector<std::pair<std::string, std::string>> headers;
};

struct HttpError {
  enum class Kind { address, transfer, too_large, wrong_size };
  Kind kind = Kind::transfer;
  std::string text;
  const std::string& message() const { return text; }
};

// Called for every piece of a 2xx body: its length and the announced total
// ("Content-Length" as a decimal number; none when missing or not one).
using OnChunk = std::function<void(std::size_t length, std::optional<std::uint64_t> total)>;

// Whether the updater may ask this address.
Result<void> check_update_address(std::string_view url);

// `headers` are whole header lines ("Accept: application/octet-stream").
Expected<HttpAnswer, HttpError> http_get(const std::string& url, const std::vector<std::string>& headers,
                                         const HttpLimits& limits, const OnChunk& on_chunk = {});

}  // namespace tivra::safe_update
