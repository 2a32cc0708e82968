/*
 * Answers the page's Bluetooth LE printer calls: each handler decodes its arguments, awaits one
 * operation of the BLE layer and turns the outcome into an answer. The adapter and connection
 * states are shared by pointer, so a link made by one call is the one that later calls report on
 * or take down. Registration binds those states into the table's callbacks.
 */
#include "printing/commands/ble_commands.h"

#include "kernel/args.h"
#include "kernel/command_answer.h"
#include "printing/ble/ble_connection.h"
#include "printing/ble/ble_scan.h"

namespace tivra::printing {

namespace {

using Adapter = std::shared_ptr<BleAdapterState>;
using Connections = std::shared_ptr<BleConnectionManager>;

asio::awaitable<till::Answer> discover_command(till::Invoke invoke, Adapter adapter) {
  // The scan time is optional and passed on as decoded, so no default is chosen here.
  const auto scan_ms = till::decode_optional_u64_arg(invoke, "scanDurationMs");
  auto found = co_await discover_ble_printers(*adapter, scan_ms);
  co_return till::answer_of(std::move(found), serialize_ble_printers);
}

asio::awaitable<till::Answer> connect_command(BleLinkServices services, till::Invoke invoke, Adapter adapter,
                                              Connections connections) {
  std::string device_id = till::decode_string_arg(invoke, "deviceId");
  std::optional<std::string> device_name = till::decode_optional_string_arg(invoke, "deviceName");
  auto connected = co_await connect_ble_printer(std::move(services), adapter, connections, std::move(device_id),
                                                std::move(device_name));
  co_return till::answer_of(connected);
}

asio::awaitable<till::Answer> disconnect_command(BleLinkServices services, Connections connections) {
  co_await disconnect_ble_printer(services, *connections);
  // Null is the answer whenever the disconnect returns; nothing about how it went is reported to
  // the page.
  co_return till::Answer::null();
}

asio::awaitable<till::Answer> status_command(Connections connections) {
  const bool up = co_await ble_connection_is_up(*connections);
  co_return till::Answer::value(till::json_bool(up));
}

}  // namespace

void register_ble_commands(till::CommandTable& table, std::shared_ptr<BleAdapterState> adapter,
                           std::shared_ptr<BleConnectionManager> connections, const till::Services& services) {
  // Copies just the executor and the event emitter, so the callbacks stored in the table hold no
  // reference to `services`, which belongs to the caller.
  const BleLinkServices link{services.executor, services.emit};
  // Plain lambdas that hand their copies of the states to the coroutine,
  // which keeps them in its own frame: a capture does not outlive the call.
  table.add_task("discover_ble_printers",
                 [adapter](till::App, till::Invoke invoke) { return discover_command(std::move(invoke), adapter); });
  table.add_task("connect_ble_printer", [link, adapter, connections](till::App, till::Invoke invoke) {
    return connect_command(link, std::move(invoke), adapter, connections);
  });
  table.add_task("disconnect_ble_printer",
                 [link, connections](till::App, till::Invoke) { return disconnect_command(link, connections); });
  table.add_task("get_ble_connection_status",
                 [connections](till::App, till::Invoke) { return status_command(connections); });
}

}  // namespace tivra::printing
