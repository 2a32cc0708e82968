/*
 * Finds printers by running one timed scan on the adapter and then filtering the devices BlueZ
 * knows. A device is kept for an advertised profile service or, failing that, for a telling name,
 * and its profile is chosen in the same order of preference. The first step of the discovery that
 * fails ends it with an error, so no partial list is returned.
 */
#include "printing/ble/ble_scan.h"

#include <algorithm>

#include "core/json_write.h"
#include "printing/ble/ble_profiles.h"

namespace tivra::printing {

namespace {

bool advertises(const BluezDevice& device, const Uuid& service) {
  // Text that is not a UUID parses to an empty optional, which equals no service, so it is passed
  // over rather than reported.
  return std::any_of(device.service_uuids.begin(), device.service_uuids.end(),
                     [&](const std::string& text) { return Uuid::parse(text) == service; });
}

// Needs local_name to be set, which ble_printers_among checks first. An advertised service
// outranks the name, and a generic profile chosen by name is turned into no match.
std::optional<std::string> matched_profile(const BluezDevice& device) {
  for (const auto& profile : ble_profiles())
    if (advertises(device, profile.service_uuid)) return profile.name;
  BleProfile by_name = select_ble_profile(*device.local_name);
  if (by_name.name == generic_ble_profile().name) return std::nullopt;
  return by_name.name;
}

}  // namespace

void write_ble_printer_info(const BlePrinterInfo& p, std::string& out) {
  json::ObjectWriter w(out);
  w.string_field("id", p.id).string_field("name", p.name);
  w.optional_i64_field("rssi", p.rssi ? std::optional<std::int64_t>(*p.rssi) : std::nullopt);
  w.string_list_field("serviceUuids", p.serviceUuids);
  w.optional_string_field("matchedProfile", p.matchedProfile);
  w.close();
}

std::string serialize_ble_printers(const std::vector<BlePrinterInfo>& printers) {
  std::string out;
  json::ArrayWriter a(out);
  for (const auto& p : printers) write_ble_printer_info(p, a.element());
  a.close();
  return out;
}

std::vector<BlePrinterInfo> ble_printers_among(const std::vector<BluezDevice>& devices) {
  std::vector<BlePrinterInfo> out;
  for (const auto& device : devices) {
    if (!device.local_name || device.local_name->empty()) continue;
    const bool known_service = std::any_of(ble_profiles().begin(), ble_profiles().end(),
                                           [&](const BleProfile& p) { return advertises(device, p.service_uuid); });
    if (!known_service && !looks_like_ble_printer(*device.local_name)) continue;
    out.push_back({device.id, *device.local_name, device.rssi, device.service_uuids, matched_profile(device)});
  }
  return out;
}

asio::awaitable<Outcome<std::vector<BlePrinterInfo>>> discover_ble_printers(BleAdapterState& state,
                                                                            std::optional<std::uint64_t> scan_ms) {
  auto got = co_await get_ble_adapter(state);
  if (!got) co_return got.error();
  auto adapter = *got;
  // An absent scan_ms becomes 5000 ms, and a request for 90000 ms is cut to 60000 ms.
  const auto duration = std::chrono::milliseconds(std::min(scan_ms.value_or(default_scan_ms), longest_scan_ms));

  if (auto started = co_await adapter->start_scan(); !started)
    co_return PrinterError::ble("Failed to start BLE scan: " + bluez_words(started.error()));
  co_await state.clock->wait(BlePause::scan, duration);
  if (auto stopped = co_await adapter->stop_scan(); !stopped)
    co_return PrinterError::ble("Failed to stop BLE scan: " + bluez_words(stopped.error()));
  // The list is read after the scan has ended, so it covers what was heard up to the stop.
  auto known = co_await adapter->known_devices();
  if (!known) co_return PrinterError::ble("Failed to list peripherals: " + bluez_words(known.error()));
  co_return ble_printers_among(*known);
}

}  // namespace tivra::printing
