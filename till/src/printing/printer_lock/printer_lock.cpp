/*
 * Turns a printer's configuration into a text key, and the key into one shared AsyncMutex, so that
 * configurations with equal keys wait for each other. The key is the trimmed address, brought to
 * one spelling where the connection type allows it, under a prefix for that type. A process-wide
 * map holds the mutex for each key and has its own short lock, which is let go before the wait for
 * the printer begins.
 */
#include "printing/printer_lock/printer_lock.h"

#include <fmt/format.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "printing/transport/address.h"

namespace tivra::printing {
namespace {

std::string trimmed(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string ascii_upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string ascii_lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// On this system a serial port is a device path, and several links
// (/dev/serial/by-id/..., udev names) may lead to one device.
std::string serial_port_name(const std::string& address) {
  // Names such as COM3 are not paths and have no link to follow.
  if (address.empty() || address.front() != '/') return address;
  std::error_code ec;
  auto real = std::filesystem::canonical(address, ec);
  // A path that cannot be resolved keeps its given spelling, so a key is still made.
  return ec ? address : real.string();
}

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<AsyncMutex>> locks;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

std::shared_ptr<AsyncMutex> printer_mutex(const std::string& key) {
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  // A new key gets a null slot, filled below under the same lock, so two first callers cannot make
  // two mutexes. Entries are never removed.
  auto& slot = reg.locks[key];
  if (!slot) slot = std::make_shared<AsyncMutex>();
  return slot;
}

}  // namespace

std::string printer_lock_key(const PrinterConfig& config) {
  const std::string address = trimmed(config.address);
  switch (config.connectionType) {
    case ConnectionType::usb: {
      auto parsed = parse_usb_address(address);
      // Further parts are left out: "04b8:0202:SER1" and "4B8:202" both give "usb:04B8:0202".
      if (parsed) return fmt::format("usb:{:04X}:{:04X}", parsed->vendor_id, parsed->product_id);
      return "usb:" + ascii_upper(address);
    }
    case ConnectionType::serial:
    case ConnectionType::bluetoothSpp:
      // Both types share a prefix because they may name the same port. Links are resolved before
      // upper-casing, since path lookup depends on case.
      return "serial:" + ascii_upper(serial_port_name(address));
    case ConnectionType::network: {
      auto normal = normalize_network_address(address);
      if (normal) return "net:" + ascii_lower(*normal);
      return "net:" + ascii_lower(address);
    }
    case ConnectionType::bluetoothLe:
      return "ble:" + ascii_upper(address);
    case ConnectionType::system:
      return "system:" + address;
  }
  return "unknown:" + address;
}

asio::awaitable<AsyncGuard> lock_printer(const PrinterConfig& config) {
  // The body starts only when awaited, so `config` must live until then; it is not read after this
  // line.
  auto mutex = printer_mutex(printer_lock_key(config));
  co_return co_await lock_async(std::move(mutex));
}

}  // namespace tivra::printing
