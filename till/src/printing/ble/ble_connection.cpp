/*
 * Keeps one printer link and replaces it as the page connects and disconnects. A connect opens the
 * link, stores it with its parameters under the manager's mutex and spawns a keep-alive task,
 * which polls the link and reconnects with growing delays. An outdated task ends when its stop
 * channel closes or when it sees that the generation counter has moved on. The link is stored
 * twice, in `transport` for this code under the async mutex and in `lendable` for print jobs under
 * a plain one, and both must change together.
 */
#include "printing/ble/ble_connection.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/use_awaitable.hpp>
#include <fmt/format.h>

#include "core/log.h"
#include "printing/records/printer_status.h"

namespace tivra::printing {

namespace {

constexpr const char* target = "tivra_pos_lib::printing::ble";

void alert(const BleLinkServices& services, const char* kind) {
  services.emit("printer-alert", write_printer_alert(alert_kind_text(kind)));
}

BleReconnectParams params_of(const std::string& device_id, const BleProfile& profile) {
  return {device_id, profile.service_uuid, profile.write_uuid, profile.notify_uuid, profile.mtu};
}

BleProfile profile_of(const BleReconnectParams& params) {
  return {"", params.service_uuid, params.write_uuid, params.notify_uuid, params.mtu};
}

// Stores `link` as the live link (under the manager's lock) and closes the
// one it replaces. With links to one device sharing its connection, closing
// the old link leaves the new one up.
asio::awaitable<void> replace_link(BleConnectionManager& manager, std::shared_ptr<BleTransport> link) {
  // The new link is lendable before the old one is closed, so a job that asks during the close
  // cannot borrow the closing link. The plain mutex is let go before the co_await.
  auto old = std::exchange(manager.transport, link);
  {
    std::lock_guard lock(manager.lend_mutex);
    manager.lendable = std::move(link);
  }
  if (old) co_await old->close();
}

// Waits for the stop signal or the interval, whichever comes first: true
// when the signal came (sent, or its sender dropped).
asio::awaitable<bool> stopped_first(KeepAliveStop::Signal& stop, BleClock& clock) {
  using namespace asio::experimental::awaitable_operators;
  // as_tuple turns the error of a closed channel into an ordinary result. The || below waits for
  // the first operation that succeeds, so a thrown error would not end the race and the task would
  // sleep out the whole interval.
  auto stopped = stop.async_receive(asio::experimental::as_tuple(asio::use_awaitable));
  auto passed = clock.wait(BlePause::keep_alive, ble_keep_alive_interval);
  auto race = std::move(stopped) || std::move(passed);  // named: never a temporary of the co_await
  auto first = co_await std::move(race);
  co_return first.index() == 0;
}

enum class Reconnect { done, superseded, failed };

struct Reconnected {
  Reconnect outcome = Reconnect::failed;
  std::optional<PrinterError> error;
};

// One of the three attempts; its link, or nothing when it failed.
asio::awaitable<std::shared_ptr<BleTransport>> reconnect_attempt(BleAdapterState& adapter,
                                                                 const BleReconnectParams& params, int n) {
  // The shift doubles the delay: n = 3 gives 1 << 2, so 4 s, and all three attempts together wait
  // 7 s besides their connect time.
  const std::chrono::seconds delay(1 << (n - 1));
  log::info(target, fmt::format("BLE reconnect attempt {}/{} (delay: {}s)", n, ble_reconnect_attempts, delay.count()));
  co_await adapter.clock->wait(BlePause::reconnect, delay);
  auto profile = profile_of(params);  // named: a coroutine's argument is never a temporary of the co_await
  auto opened = co_await BleTransport::connect(adapter, params.device_id, std::move(profile));
  if (!opened) {
    log::warn(target, fmt::format("BLE reconnect attempt {} failed: {}", n, opened.error().message()));
    co_return nullptr;
  }
  co_return std::move(opened).value();
}

asio::awaitable<Reconnected> reconnect_ble_printer(const BleLinkServices& services, BleConnectionManager& manager,
                                                   BleAdapterState& adapter, std::uint64_t generation) {
  std::optional<BleReconnectParams> params;
  {
    AsyncGuard guard = co_await lock_async(manager.mutex);
    params = manager.reconnect;
  }
  if (!params)
    co_return Reconnected{Reconnect::failed, PrinterError::ble("No connection parameters available for reconnect")};
  for (int n = 1; n <= ble_reconnect_attempts; ++n) {
    auto link = co_await reconnect_attempt(adapter, *params, n);
    if (!link) continue;
    // The lock is taken only after the delay and the connect, so that neither holds up the page's
    // commands; the generation must therefore be compared before the link is stored. If the task
    // began with generation 4 and a disconnect has made it 5, the new link is closed.
    AsyncGuard guard = co_await lock_async(manager.mutex);
    if (manager.generation != generation) {
      // A connect or disconnect came meanwhile: its link, or its wish for
      // none, stands.
      guard.release();
      co_await link->close();
      co_return Reconnected{Reconnect::superseded, std::nullopt};
    }
    co_await replace_link(manager, std::move(link));
    alert(services, "ble_reconnected");
    log::info(target, fmt::format("BLE reconnect succeeded on attempt {}", n));
    co_return Reconnected{Reconnect::done, std::nullopt};
  }
  AsyncGuard guard = co_await lock_async(manager.mutex);
  if (manager.generation != generation) co_return Reconnected{Reconnect::superseded, std::nullopt};
  // The lost link is dropped unclosed: its device is gone.
  manager.transport.reset();
  {
    std::lock_guard lock(manager.lend_mutex);
    manager.lendable.reset();
  }
  alert(services, "ble_disconnect_permanent");
  co_return Reconnected{Reconnect::failed, PrinterError::ble(fmt::format("BLE reconnection failed after {} attempts",
                                                                         ble_reconnect_attempts))};
}

// The task holds the states weakly: it keeps neither alive, and ends once
// they are gone.
asio::awaitable<void> ble_keep_alive_task(BleLinkServices services, std::weak_ptr<BleAdapterState> weak_adapter,
                                          std::weak_ptr<BleConnectionManager> weak_manager,
                                          std::shared_ptr<KeepAliveStop::Signal> stop, std::uint64_t generation) {
  for (;;) {
    auto adapter = weak_adapter.lock();
    if (!adapter || co_await stopped_first(*stop, *adapter->clock)) co_return;
    auto manager = weak_manager.lock();
    // A first look without the mutex, which the atomic allows; reconnect_ble_printer compares
    // again under it.
    if (!manager || manager->generation != generation) co_return;
    if (co_await ble_connection_is_up(*manager)) continue;
    log::warn(target, "BLE keep-alive detected disconnect, attempting reconnect");
    auto reconnected = co_await reconnect_ble_printer(services, *manager, *adapter, generation);
    if (reconnected.outcome == Reconnect::superseded) co_return;
    // The task ends after the last attempt fails; the next successful connect starts a new one.
    if (reconnected.outcome == Reconnect::failed) {
      log::error(target, "BLE keep-alive reconnect failed: " + reconnected.error->message());
      co_return;
    }
    // A reconnect leaves the generation as it was, so this same task goes on watching the new
    // link.
    log::info(target, "BLE keep-alive reconnect succeeded");
  }
}

}  // namespace

asio::awaitable<bool> ble_connection_is_up(BleConnectionManager& manager) {
  AsyncGuard guard = co_await lock_async(manager.mutex);
  if (!manager.transport) co_return false;
  // Asked with the mutex still held, so that no connect or disconnect can swap the link between
  // the test and the answer.
  co_return co_await manager.transport->is_connected();
}

asio::awaitable<Outcome<void>> connect_ble_printer(BleLinkServices services, std::shared_ptr<BleAdapterState> adapter,
                                                   std::shared_ptr<BleConnectionManager> kept, std::string device_id,
                                                   std::optional<std::string> device_name) {
  const BleProfile profile = device_name ? select_ble_profile(*device_name) : generic_ble_profile();
  // Opened before the mutex is taken: the present link and its keep-alive go on until the new one
  // is up, and an error returns before the manager is touched.
  auto opened = co_await BleTransport::connect(*adapter, device_id, profile);
  if (!opened) co_return opened.error();

  BleConnectionManager& manager = *kept;
  AsyncGuard guard = co_await lock_async(manager.mutex);
  manager.keep_alive_stop.reset();  // stops the previous keep-alive
  // Closing the channel wakes a waiting task; the raised generation also stops one that is in the
  // middle of a reconnect.
  const std::uint64_t generation = ++manager.generation;
  auto link = std::move(opened).value();
  co_await replace_link(manager, std::move(link));
  manager.reconnect = params_of(device_id, profile);
  manager.keep_alive_stop = std::make_unique<KeepAliveStop>(services.executor);
  // The task shares ownership of the channel, so it can still see the close after the
  // KeepAliveStop is gone.
  asio::co_spawn(services.executor,
                 ble_keep_alive_task(services, adapter, kept, manager.keep_alive_stop->receiver(), generation),
                 asio::detached);
  alert(services, "ble_connected");
  co_return Outcome<void>();
}

asio::awaitable<void> disconnect_ble_printer(const BleLinkServices& services, BleConnectionManager& manager) {
  AsyncGuard guard = co_await lock_async(manager.mutex);
  manager.keep_alive_stop.reset();
  // Raised so that a reconnect under way closes its new link instead of bringing the printer back.
  ++manager.generation;
  std::shared_ptr<BleTransport> none;
  co_await replace_link(manager, std::move(none));
  alert(services, "ble_disconnected");
}

void lend_ble_links_from(std::weak_ptr<BleConnectionManager> manager) {
  set_ble_link_lender([manager](std::string_view device_id) -> BorrowedBleLink {
    auto kept = manager.lock();
    if (!kept) return ble_printer_not_connected(device_id);
    // The lender is an ordinary function and cannot co_await the async mutex, hence the plain one.
    // The borrower becomes a shared owner, so the link object outlives a disconnect, though it is
    // closed by then.
    std::lock_guard lock(kept->lend_mutex);
    if (!kept->lendable || kept->lendable->device_id() != device_id) return ble_printer_not_connected(device_id);
    return std::shared_ptr<BleLinkLoan>(kept->lendable);
  });
}

}  // namespace tivra::printing
