// The Bluetooth LE scan for printers: scans for nearby devices for a while,
// keeps the ones that advertise a printer service or are named like a
// printer, matches each to a printer profile, and writes them in the
// compact JSON form the page reads (BlePrinterInfo).
#pragma once

#include <asio/awaitable.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "printing/ble/ble_adapter.h"
#include "printing/ble/bluez.h"

namespace tivra::printing {

inline constexpr std::uint64_t default_scan_ms = 5'000;
// A page may ask for a longer scan; the radio is given back after this.
inline constexpr std::uint64_t longest_scan_ms = 60'000;

struct BlePrinterInfo {
  std::string id;    // the device identifier that connect_ble_printer takes back
  std::string name;  // its advertised local name, never empty
  std::optional<std::int16_t> rssi;
  std::vector<std::string> serviceUuids;
  std::optional<std::string> matchedProfile;  // absent when only the generic profile fits
};

// {"id":..,"name":..,"rssi":..|null,"serviceUuids":[..],"matchedProfile":..|null}
void write_ble_printer_info(const BlePrinterInfo& printer, std::string& out);
std::string serialize_ble_printers(const std::vector<BlePrinterInfo>& printers);

// The devices, in their order, that look like printers, each with its profile.
std::vector<BlePrinterInfo> ble_printers_among(const std::vector<BluezDevice>& devices);

// Scans for `scan_ms` (5 s when absent, at most a minute) and answers the
// printers found.
asio::awaitable<Outcome<std::vector<BlePrinterInfo>>> discover_ble_printers(BleAdapterState& state,
                                                                            std::optional<std::uint64_t> scan_ms);

}  // namespace tivra::printing
