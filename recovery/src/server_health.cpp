/*
 * Asks the API's health address once and turns the answer into a ServerCheck. check_server builds
 * the address from the environment or the default, sends the version along and passes the first
 * matching header, if there is one, to read_till_update_header. The parsing is kept apart from the
 * network and takes the time as an argument, so the same input gives the same result.
 */
#include "recovery/src/server_health.h"

#include <chrono>
#include <cstdlib>

#include "core/utf8.h"
#include "net/http_get.h"

namespace tivra::recovery {

namespace {

constexpr std::chrono::seconds request_limit{8};
constexpr int max_redirects = 5;
// The body is not read; a cap keeps a misbehaving server from feeding us.
constexpr std::uint64_t max_body_bytes = 1 << 20;

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The header's time may have a space between date and time, which the
// files' own reader does not take.
std::optional<backup::UtcTime> header_time(std::string_view text) {
  // Works on a copy, since the view cannot be written to. In "2030-01-02 03:04:05Z" the blank is
  // at index 10 and becomes 'T'.
  std::string t(text);
  if (t.size() > 10 && t[10] == ' ') t[10] = 'T';
  return backup::parse_rfc3339(t);
}

}  // namespace

std::string api_base_url() {
  const char* env = std::getenv("TIVRA_API_URL");
  if (env != nullptr && utf8::is_valid(env)) return env;
  return default_api_base;
}

ServerCheck read_till_update_header(std::optional<std::string_view> value, backup::UtcTime now) {
  if (!value) return NoMinimum{};
  std::optional<std::string> minimum;
  std::optional<backup::UtcTime> from;
  std::string_view rest = *value;
  for (;;) {
    const std::size_t semi = rest.find(';');
    const std::string_view part = rest.substr(0, semi);
    if (const std::size_t eq = part.find('='); eq != std::string_view::npos) {
      const std::string_view key = trim_blanks(part.substr(0, eq));
      const std::string_view val = trim_blanks(part.substr(eq + 1));
      // A repeated key overwrites the earlier one, and a later "from" that does not parse empties
      // a good one.
      if (key == "minimum") minimum = std::string(val);
      else if (key == "from") from = header_time(val);
    }
    if (semi == std::string_view::npos) break;
    rest.remove_prefix(semi + 1);
  }
  if (!minimum || !from) return NoMinimum{};
  // The minimum applies from the very moment named: with now equal to from, the answer is
  // MinimumNow.
  if (now < *from) return MinimumLater{*minimum, *from};
  return MinimumNow{*minimum};
}

ServerCheck check_server(const std::string& version) {
  safe_update::HttpLimits limits;
  limits.max_bytes = max_body_bytes;
  limits.stall = request_limit;
  limits.overall = request_limit;
  limits.max_redirects = max_redirects;
  auto answer = safe_update::http_get(api_base_url() + "/health",
                                      {"x-tivra-app-version: " + version, "x-tivra-app-kind: desktop"}, limits);
  if (!answer) return Unreachable{};
  std::optional<std::string_view> header;
  for (const auto& [name, text] : answer->headers)
    if (name == "x-tivra-till-update") {
      header = text;
      break;
    }
  return read_till_update_header(header, backup::utc_now());
}

}  // namespace tivra::recovery
