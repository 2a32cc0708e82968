/*
 * Breaks the address text of a USB or network printer into its parts and picks the attached USB
 * device that fits. On the USB side, parse_usb_address yields the IDs and optional serial that
 * select_usb_device compares with the enumerated devices, and describe_usb_not_found words the
 * failure. On the network side, normalize_network_address adds brackets and the default port, and
 * split_host_port relies on that form to take it apart again. Text that a parser rejects comes
 * back as a config error, and no function keeps state between calls.
 */
#include "printing/transport/address.h"

#include <algorithm>
#include <fmt/format.h>

namespace tivra::printing {

namespace {

// Empty pieces are kept so that a piece's position keeps its meaning: "04B8:" gives "04B8" and "",
// and empty text gives one empty piece. The views point into s, whose characters must outlive
// them.
std::vector<std::string_view> split_keep_empty(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t pos = s.find(sep, start);
    if (pos == std::string_view::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, pos - start));
    start = pos + 1;
  }
}

// Hexadecimal into 16 bits: an optional '+', then digits; leading zeros are
// fine while the value fits.
std::optional<std::uint16_t> parse_hex16(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : s) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    // The range is tested after each digit, so value is at most 0xFFFF before the next
    // multiplication and 32 bits cannot overflow, however long the text. "00E15" runs 0, 0, 14,
    // 225, 3605 (0x0E15) and passes; "10000" reaches 65536 at its fifth digit and is refused.
    value = value * 16 + static_cast<std::uint32_t>(digit);
    if (value > 0xFFFF) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

std::string_view trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

}  // namespace

Outcome<UsbAddress> parse_usb_address(std::string_view address) {
  const auto pieces = split_keep_empty(address, ':');
  if (pieces.size() < 2)
    return PrinterError::config(fmt::format("Invalid USB address format '{}', expected 'VID:PID'", address));
  const auto vendor = parse_hex16(pieces[0]);
  if (!vendor) return PrinterError::config(fmt::format("Invalid vendor ID: {}", pieces[0]));
  const auto product = parse_hex16(pieces[1]);
  if (!product) return PrinterError::config(fmt::format("Invalid product ID: {}", pieces[1]));
  UsbAddress out{*vendor, *product, std::nullopt};
  // The serial is everything after the second colon, so its pieces are joined with the colons the
  // split took out. "04B8:0E15:" has an empty third piece and gives a present but empty serial,
  // while "04B8:0E15" leaves it absent.
  if (pieces.size() > 2) {
    std::string serial;
    for (std::size_t i = 2; i < pieces.size(); ++i) {
      if (i > 2) serial += ':';
      serial += pieces[i];
    }
    out.serial = std::move(serial);
  }
  return out;
}

// Tests the most specific case first: units with the right IDs, then no devices at all, then other
// devices only. From select_usb_device the first case arises only with two or more matching units,
// since a single one is returned as SoleMismatch.
std::string describe_usb_not_found(std::uint16_t vid, std::uint16_t pid, const std::optional<std::string>& serial,
                                   const std::vector<AttachedUsbDevice>& devices) {
  std::vector<std::string> matching_serials;
  for (const auto& d : devices)
    if (d.vendor_id == vid && d.product_id == pid) matching_serials.push_back(d.serial.value_or("(no serial)"));
  if (!matching_serials.empty())
    return fmt::format(
        "USB device {:04X}:{:04X} is attached, but none of the {} unit(s) has serial {} (attached serial(s): {}). "
        "Re-pair the printer to store the serial it reports now.",
        vid, pid, matching_serials.size(), serial.value_or(""), join(matching_serials, ", "));
  if (devices.empty())
    return fmt::format(
        "USB device {:04X}:{:04X} is not attached, and this machine is enumerating NO USB devices at all — which "
        "usually means the app was denied USB access rather than that the printer is off.",
        vid, pid);
  std::vector<std::string> listed;
  for (std::size_t i = 0; i < devices.size() && i < 12; ++i) {
    const auto& d = devices[i];
    listed.push_back(d.product ? fmt::format("{:04X}:{:04X} ({})", d.vendor_id, d.product_id, *d.product)
                               : fmt::format("{:04X}:{:04X}", d.vendor_id, d.product_id));
  }
  // At most 12 devices are named, to bound the message; with 15 attached the list ends in ", and 3
  // more".
  const std::string more = devices.size() > 12 ? fmt::format(", and {} more", devices.size() - 12) : "";
  return fmt::format(
      "USB device {:04X}:{:04X} is not attached. {} USB device(s) enumerated: {}{}. If the printer is powered on, it "
      "is enumerating under a different VID:PID — re-run printer discovery and pair it again.",
      vid, pid, devices.size(), join(listed, ", "), more);
}

// Kind starts as NotFound, so the paths that set only message report that. The index refers to
// devices as passed in, so it holds only while that list keeps its order.
UsbSelection select_usb_device(std::uint16_t vid, std::uint16_t pid, const std::optional<std::string>& serial,
                               const std::vector<AttachedUsbDevice>& devices) {
  std::vector<std::size_t> matches;
  for (std::size_t i = 0; i < devices.size(); ++i)
    if (devices[i].vendor_id == vid && devices[i].product_id == pid) matches.push_back(i);
  UsbSelection out;
  if (matches.empty()) {
    out.message = describe_usb_not_found(vid, pid, serial, devices);
    return out;
  }
  // Without a serial the first enumerated match is taken. A serial that is present but empty does
  // not come this way: it equals only that of a device reporting an empty one.
  if (!serial) {
    out.kind = UsbSelection::Kind::Exact;
    out.index = matches.front();
    return out;
  }
  for (std::size_t i : matches) {
    if (devices[i].serial && *devices[i].serial == *serial) {
      out.kind = UsbSelection::Kind::Exact;
      out.index = i;
      return out;
    }
  }
  // A single unit with the right IDs but another serial, or none, is still offered, with the
  // wanted serial beside it so that the caller can tell it from an exact match. Among several
  // units the choice would be a guess, so they end as NotFound.
  if (matches.size() == 1) {
    out.kind = UsbSelection::Kind::SoleMismatch;
    out.index = matches.front();
    out.configured_serial = *serial;
    return out;
  }
  out.message = describe_usb_not_found(vid, pid, serial, devices);
  return out;
}

Outcome<std::string> normalize_network_address(std::string_view address) {
  const std::string_view text = trim(address);
  if (text.empty()) return PrinterError::config("Network address is empty");
  if (text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos)
      return PrinterError::config(fmt::format("Malformed IPv6 address '{}': missing the closing bracket", address));
    const std::string_view host = text.substr(1, close - 1);
    if (host.empty())
      return PrinterError::config(fmt::format("Malformed IPv6 address '{}': nothing between the brackets", address));
    const std::string_view rest = text.substr(close + 1);
    // Two characters are needed for a colon and a port, so "[fe80::1]" and "[fe80::1]:" both get
    // 9100.
    const std::string_view port = rest.size() >= 2 && rest[0] == ':' ? rest.substr(1) : std::string_view("9100");
    return fmt::format("[{}]:{}", host, port);
  }
  const std::size_t colons = static_cast<std::size_t>(std::count(text.begin(), text.end(), ':'));
  // Without brackets a port cannot be told from the last IPv6 group, so the whole text is the
  // host: "fe80::1:9101" becomes "[fe80::1:9101]:9100".
  if (colons >= 2) return fmt::format("[{}]:9100", text);
  if (colons == 1) {
    const std::size_t pos = text.find(':');
    const std::string_view host = text.substr(0, pos), port = text.substr(pos + 1);
    if (host.empty() || port.empty())
      return PrinterError::config(fmt::format("Malformed network address '{}': expected HOST or HOST:PORT", address));
    return fmt::format("{}:{}", host, port);
  }
  return fmt::format("{}:9100", text);
}

// The text must contain the port's colon, as the results of normalize_network_address do. That
// colon is the last one, after any inside the brackets, so "[fe80::1]:9100" gives "fe80::1" and
// "9100".
void split_host_port(std::string_view normalized, std::string& host, std::string& port) {
  const std::size_t pos = normalized.rfind(':');
  std::string_view h = normalized.substr(0, pos);
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  host = std::string(h);
  port = std::string(normalized.substr(pos + 1));
}

}  // namespace tivra::printing
