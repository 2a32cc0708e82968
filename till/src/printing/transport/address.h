// Printer addresses: the USB "VID:PID[:SERIAL]" grammar and the choice among
// the attached USB devices, and the network "HOST[:PORT]" normalisation. The
// per-printer lock reuses these so that two spellings of one printer share a
// lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "printing/errors/outcome.h"

namespace tivra::printing {

struct UsbAddress {
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  std::optional<std::string> serial;  // present but empty differs from absent
};

// One USB device as the selection sees it, in enumeration order.
struct AttachedUsbDevice {
  std::optional<std::string> product;
  std::optional<std::string> serial;
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
};

struct UsbSelection {
  enum class Kind { Exact, SoleMismatch, NotFound };
  Kind kind = Kind::NotFound;
  std::size_t index = 0;          // Exact and SoleMismatch
  std::string configured_serial;  // SoleMismatch
  std::string message;            // NotFound
};

// "04b8:0e15", "+4B8:00E15", "04B8:0E15:AB:CD" (serial "AB:CD").
Outcome<UsbAddress> parse_usb_address(std::string_view address);

UsbSelection select_usb_device(std::uint16_t vendor_id, std::uint16_t product_id,
                               const std::optional<std::string>& serial, const std::vector<AttachedUsbDevice>& devices);

std::string describe_usb_not_found(std::uint16_t vendor_id, std::uint16_t product_id,
                                   const std::optional<std::string>& serial,
                                   const std::vector<AttachedUsbDevice>& devices);

// "printer.local" -> "printer.local:9100", "fe80::1" -> "[fe80::1]:9100".
Outcome<std::string> normalize_network_address(std::string_view address);

// Splits a normalised "HOST:PORT" or "[V6]:PORT" into host and port text.
void split_host_port(std::string_view normalized, std::string& host, std::string& port);

}  // namespace tivra::printing
