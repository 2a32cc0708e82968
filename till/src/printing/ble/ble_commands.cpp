/*
 * Binds four page commands to the scan and link functions. A handler decodes any arguments, looks
 * up the managed states it needs and turns the outcome into an answer: a value, null, or a failure
 * carrying the error's message. The states must be registered with register_ble_state before a
 * command runs, because the handlers look them up by type at each call.
 */
#include "printing/ble/ble_commands.h"

#include <fmt/format.h>

#include "lib/args.h"
#include "printing/ble/ble_connection.h"
#include "printing/ble/ble_scan.h"

namespace tivra::printing {

namespace {

// The managed state a command names, which the start-up registers.
template <class T>
std::shared_ptr<T> state_for(const till::App& app, std::string_view field, const till::Invoke& invoke) {
  auto state = app.state<T>();
  // A missing state throws instead of giving a failure answer, with the field and the command
  // named in the text.
  if (!state)
    throw std::runtime_error(fmt::format("state not managed for field `{}` on command `{}`", field, invoke.command));
  return state;
}

asio::awaitable<till::Answer> discover_command(till::App app, till::Invoke invoke) {
  const auto scan_ms = till::decode_optional_u64_arg(invoke, "scanDurationMs");
  auto adapter = state_for<BleAdapterState>(app, "bleState", invoke);
  auto found = co_await discover_ble_printers(*adapter, scan_ms);
  // The error is tested first, because std::get on an alternative that the variant does not hold
  // would throw.
  if (auto* failed = std::get_if<PrinterError>(&found)) co_return till::Answer::failure(failed->message());
  co_return till::Answer::value(serialize_ble_printers(std::get<std::vector<BlePrinterInfo>>(found)));
}

asio::awaitable<till::Answer> connect_command(till::App app, till::Invoke invoke) {
  std::string device_id = till::decode_string_arg(invoke, "deviceId");
  std::optional<std::string> device_name = till::decode_optional_string_arg(invoke, "deviceName");
  auto adapter = state_for<BleAdapterState>(app, "bleState", invoke);
  auto manager = state_for<BleConnectionManager>(app, "connMgr", invoke);
  auto failed = co_await connect_ble_printer(app, *adapter, *manager, std::move(device_id), std::move(device_name));
  if (failed) co_return till::Answer::failure(failed->message());
  co_return till::Answer::null();
}

asio::awaitable<till::Answer> disconnect_command(till::App app, till::Invoke invoke) {
  (void)state_for<BleAdapterState>(app, "bleState", invoke);
  auto manager = state_for<BleConnectionManager>(app, "connMgr", invoke);
  co_await disconnect_ble_printer(app, *manager);
  co_return till::Answer::null();
}

asio::awaitable<till::Answer> status_command(till::App app, till::Invoke invoke) {
  (void)state_for<BleAdapterState>(app, "bleState", invoke);
  auto manager = state_for<BleConnectionManager>(app, "connMgr", invoke);
  // Asked anew at each call. A manager without a link also gives false, so the page cannot tell
  // that from a lost connection.
  const bool up = co_await ble_connection_is_up(*manager);
  co_return till::Answer::value(up ? "true" : "false");
}

}  // namespace

void register_ble_commands(till::CommandTable& table) {
  table.add_task("discover_ble_printers", discover_command);
  table.add_task("connect_ble_printer", connect_command);
  table.add_task("disconnect_ble_printer", disconnect_command);
  table.add_task("get_ble_connection_status", status_command);
}

void register_ble_state(till::App& app, std::shared_ptr<BleAdapterState> adapter) {
  // The default state has no adapter yet; one is looked for on first use, so registering opens no
  // bus.
  app.manage(adapter ? std::move(adapter) : std::make_shared<BleAdapterState>());
  auto manager = std::make_shared<BleConnectionManager>();
  app.manage(manager);
  // The lender gets the manager as a weak pointer, so lending does not keep it alive.
  lend_ble_links_from(manager);
}

}  // namespace tivra::printing
