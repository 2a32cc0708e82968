// The kept Bluetooth LE printer link. BleConnectionManager holds at most one
// open link, with what is needed to open it again. Each connect starts a
// keep-alive task that checks the link every 30 s and, when it is down,
// opens it again after 1, 2 and 4 s. A connect, a disconnect, a reconnect
// and a final failure to reconnect reach the page as "printer-alert" with
// "ble_connected", "ble_disconnected", "ble_reconnected" and
// "ble_disconnect_permanent". Print jobs for the linked printer borrow the
// link (ble_link_loan.h).
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/experimental/concurrent_channel.hpp>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "printing/ble/ble_adapter.h"
#include "printing/ble/ble_link.h"
#include "printing/printer_lock/async_mutex.h"

namespace tivra::printing {

inline constexpr std::chrono::milliseconds ble_keep_alive_interval{30'000};
inline constexpr int ble_reconnect_attempts = 3;

// What a reconnect needs: the device and its profile, without the name.
struct BleReconnectParams {
  std::string device_id;
  Uuid service_uuid;
  Uuid write_uuid;
  std::optional<Uuid> notify_uuid;
  std::size_t mtu = 0;  // the profile's, before the link raises it to 20
};

// The sending end of one keep-alive task's stop signal. Sending it and
// dropping it both stop the task at its next wait.
class KeepAliveStop {
 public:
  // Closed by the sender; a task waits for it to close.
  using Signal = asio::experimental::concurrent_channel<void(std::error_code, bool)>;
  explicit KeepAliveStop(const asio::any_io_executor& executor) : signal_(std::make_shared<Signal>(executor, 1)) {}
  ~KeepAliveStop() { signal_->close(); }
  KeepAliveStop(const KeepAliveStop&) = delete;
  KeepAliveStop& operator=(const KeepAliveStop&) = delete;
  std::shared_ptr<Signal> receiver() const { return signal_; }

 private:
  std::shared_ptr<Signal> signal_;
};

// The kept link's state, created empty at start-up.
struct BleConnectionManager {
  const std::shared_ptr<AsyncMutex> mutex = std::make_shared<AsyncMutex>();
  // Under `mutex`:
  std::unique_ptr<KeepAliveStop> keep_alive_stop;
  std::shared_ptr<BleTransport> transport;      // the live link
  std::optional<BleReconnectParams> reconnect;  // from the last successful connect; never cleared
  // Counts connects and disconnects (written under `mutex`): a keep-alive
  // task started before the latest one stands back and never touches the
  // link that one made.
  std::atomic<std::uint64_t> generation{0};

  // The link as transports may borrow it, kept beside `transport`.
  std::mutex lend_mutex;
  std::shared_ptr<BleTransport> lendable;
};

// What the link's keep-alive runs on (the runtime's executor) and how the
// page hears of the printer: `emit` sends it an event (a failed send changes
// nothing).
struct BleLinkServices {
  asio::any_io_executor executor;
  std::function<void(std::string_view event, std::string payload_json)> emit;
};

// Whether the manager holds a link and its device is connected.
asio::awaitable<bool> ble_connection_is_up(BleConnectionManager& manager);

// Opens a link with the profile chosen by `device_name` (the generic one
// without a name), replaces any earlier link of `manager` and starts its
// keep-alive over both states. A failed connect changes nothing.
asio::awaitable<Outcome<void>> connect_ble_printer(BleLinkServices services, std::shared_ptr<BleAdapterState> adapter,
                                                   std::shared_ptr<BleConnectionManager> manager, std::string device_id,
                                                   std::optional<std::string> device_name);

// Stops the keep-alive and closes the link; the parameters stay.
asio::awaitable<void> disconnect_ble_printer(const BleLinkServices& services, BleConnectionManager& manager);

// Lends `manager`'s live link to the transports of its printer.
void lend_ble_links_from(std::weak_ptr<BleConnectionManager> manager);

}  // namespace tivra::printing
