// The till's one Bluetooth LE adapter: the first that the system reports,
// found on first use and kept for the rest of the process. The scan and
// every printer link go through it, so a printer that a scan has seen is
// known to the adapter when its link is opened.
#pragma once

#include <asio/awaitable.hpp>
#include <memory>
#include <string>

#include "printing/ble/ble_clock.h"
#include "printing/ble/bluez.h"
#include "printing/printer_lock/async_mutex.h"
#include "printing/transport/address.h"

namespace tivra::printing {

// The Bluetooth LE adapter's state, created empty at start-up.
struct BleAdapterState {
  explicit BleAdapterState(std::string bus = {}, std::shared_ptr<BleClock> time = real_ble_clock())
      : bus_address(std::move(bus)), clock(std::move(time)) {}

  const std::string bus_address;          // the bus BlueZ is on; empty: the system bus
  const std::shared_ptr<BleClock> clock;  // for the scan and every link made through the adapter
  const std::shared_ptr<AsyncMutex> mutex = std::make_shared<AsyncMutex>();
  std::shared_ptr<BluezAdapter> adapter;  // under `mutex`; once set, never replaced
};

// The cached adapter, or the first one the system lists now. Fails with
// "Failed to list BLE adapters: <why>" or "No BLE adapter found"; a failure
// caches nothing, so the next call looks again.
asio::awaitable<Outcome<std::shared_ptr<BluezAdapter>>> get_ble_adapter(BleAdapterState& state);

// "<BlueZ's words>", with the D-Bus error's name when it adds to them.
std::string bluez_words(const DbusFailure& failure);

}  // namespace tivra::printing
