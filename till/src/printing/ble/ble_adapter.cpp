/*
 * Finds the Bluetooth adapter over D-Bus on first use and keeps it in the shared state, and words
 * D-Bus failures for the messages of the BLE code.
 */
#include "printing/ble/ble_adapter.h"

namespace tivra::printing {

namespace {

// As long as GDBus itself waits for a reply.
constexpr std::chrono::seconds bus_open_limit{25};

}  // namespace

std::string bluez_words(const DbusFailure& failure) {
  if (failure.error_name.empty() || failure.text == failure.error_name) return failure.text;
  return failure.text + " (" + failure.error_name + ")";
}

asio::awaitable<Outcome<std::shared_ptr<BluezAdapter>>> get_ble_adapter(BleAdapterState& state) {
  // Held across the bus open and the listing, so that callers arriving together wait for the first
  // and then find the adapter already set.
  AsyncGuard guard = co_await lock_async(state.mutex);
  if (state.adapter) co_return state.adapter;
  auto opened = co_await DbusConnection::open(state.bus_address, bus_open_limit);
  if (!opened) co_return PrinterError::ble("Failed to list BLE adapters: " + opened.error().message());
  auto listed = co_await BluezAdapter::list(*opened);
  if (!listed) co_return PrinterError::ble("Failed to list BLE adapters: " + bluez_words(listed.error()));
  auto& adapters = *listed;
  if (adapters.empty()) co_return PrinterError::ble("No BLE adapter found");
  state.adapter = adapters.front();
  co_return state.adapter;
}

}  // namespace tivra::printing
