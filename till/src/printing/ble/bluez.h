// The Bluetooth LE library on Linux: BlueZ's adapters, devices and GATT
// characteristics over D-Bus, offering what the printer link and the scan
// expect of the platform's Bluetooth LE interface: list the adapters, scan,
// list the known devices with their advertised name, signal strength and
// services, connect and disconnect a device, ask whether it is connected,
// wait for its services, list its characteristics, write with response,
// and switch notifications on and off and receive them.
//
// Failures come back in BlueZ's or the bus's own words (a DbusFailure).
#pragma once

#include <asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "printing/ble/ble_profiles.h"
#include "printing/ble/dbus_connection.h"

namespace tivra::printing {

inline constexpr const char* bluez_service = "org.bluez";

// One device an adapter knows: every device its scans have seen.
struct BluezDevice {
  std::string path;                        // "/org/bluez/hci0/dev_00_11_22_AA_BB_CC"
  std::string id;                          // its address, "00:11:22:AA:BB:CC"
  std::optional<std::string> local_name;   // the name it advertises
  std::optional<std::int16_t> rssi;        // present while a scan hears it
  std::vector<std::string> service_uuids;  // as BlueZ writes them
};

struct BluezCharacteristic {
  std::string path;
  std::optional<Uuid> uuid;
  std::optional<Uuid> service_uuid;
  std::vector<std::string> flags;  // "read", "write", "notify", ...
};

// A value, or the bus's failure; BluezResult<void> is done, or why not.
template <class T>
using BluezResult = Expected<T, DbusFailure>;

class BluezAdapter {
 public:
  BluezAdapter(std::shared_ptr<DbusConnection> bus, std::string path) : bus_(std::move(bus)), path_(std::move(path)) {}

  // The adapters BlueZ reports on `bus`, in its order.
  static asio::awaitable<BluezResult<std::vector<std::shared_ptr<BluezAdapter>>>> list(
      std::shared_ptr<DbusConnection> bus);

  const std::string& path() const { return path_; }

  // A scan for every device (no service filter), and its end.
  asio::awaitable<BluezResult<void>> start_scan();
  asio::awaitable<BluezResult<void>> stop_scan();
  // The devices this adapter knows, in BlueZ's order.
  asio::awaitable<BluezResult<std::vector<BluezDevice>>> known_devices();

  // A device already connected counts as connected at once.
  asio::awaitable<BluezResult<void>> connect(const std::string& device, std::chrono::milliseconds limit);
  asio::awaitable<BluezResult<void>> disconnect(const std::string& device);
  asio::awaitable<BluezResult<bool>> is_connected(const std::string& device);
  // Waits until BlueZ has discovered the device's services; fails when the
  // device disconnects first or `limit` runs out.
  asio::awaitable<BluezResult<void>> services_resolved(const std::string& device, std::chrono::milliseconds limit);
  // The characteristics of every discovered service of the device.
  asio::awaitable<BluezResult<std::vector<BluezCharacteristic>>> characteristics(const std::string& device);

  // A write request: BlueZ answers once the device acknowledged it.
  asio::awaitable<BluezResult<void>> write_with_response(const std::string& characteristic,
                                                         std::span<const std::uint8_t> value,
                                                         std::chrono::milliseconds limit);
  asio::awaitable<BluezResult<void>> start_notify(const std::string& characteristic, std::chrono::milliseconds limit);
  asio::awaitable<BluezResult<void>> stop_notify(const std::string& characteristic);
  // Every value the characteristic notifies, on the bus thread, while the
  // watch is kept.
  std::unique_ptr<DbusConnection::Watch> watch_values(const std::string& characteristic,
                                                      std::function<void(std::vector<std::uint8_t>)> on_value);

  // BlueZ connects and disconnects a device, not one link to it, and turns
  // a characteristic's notifications on and off for all of this program:
  // links that share a device count their holds here, and only the last one
  // to let go may disconnect the device or stop its notifications.
  void hold(const std::string& object);
  // True when this was the last hold of `object`.
  bool let_go(const std::string& object);

 private:
  asio::awaitable<DbusReply> call(std::string_view path, const char* interface, const char* method, GVariant* args,
                                  std::chrono::milliseconds limit = bus_default_limit);
  asio::awaitable<BluezResult<bool>> bool_property(const std::string& path, const char* interface, const char* name);

  std::shared_ptr<DbusConnection> bus_;
  std::string path_;
  std::mutex holds_mutex_;
  std::map<std::string, int> holds_;
};

}  // namespace tivra::printing
