/*
 * Checks the printer address from the environment before the page gets it. An unset or empty
 * variable gives an empty result silently, a malformed one also logs a warning.
 */
#include "shell/demo_printer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "core/log.h"

namespace tivra::till::shell {

namespace {

constexpr std::string_view log_target = "tivra_pos_lib::shell::demo_printer";

bool host_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-'; }

}  // namespace

std::string demo_printer_address(std::string_view text) {
  // Splits at the last colon: "printer:9100" gives "printer" and "9100". An IPv6 address leaves
  // colons in the host part, which host_char refuses.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) return {};
  const std::string_view host = text.substr(0, colon);
  const std::string_view port = text.substr(colon + 1);
  if (host.size() > 253 || !std::all_of(host.begin(), host.end(), host_char)) return {};
  unsigned value = 0;
  // The whole text must be digits: "9100x" stops early, "-1" is an error, and "70000" parses but
  // fails the range check.
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
  if (error != std::errc{} || end != port.data() + port.size() || value == 0 || value > 65535) return {};
  return std::string(text);
}

std::string demo_printer_from_env() {
  const char* configured = std::getenv("TIVRA_DEMO_PRINTER");
  if (configured == nullptr || *configured == '\0') return {};
  std::string address = demo_printer_address(configured);
  if (address.empty())
    log::warn(log_target, "TIVRA_DEMO_PRINTER is no host:port address; the page gets no demo printer");
  return address;
}

}  // namespace tivra::till::shell
