// The page's Bluetooth LE printer commands: discover_ble_printers,
// connect_ble_printer, disconnect_ble_printer and get_ble_connection_status,
// over the states they share, BleAdapterState and BleConnectionManager. The
// link's keep-alive runs on the executor of `services` and tells the pages
// through its events.
#pragma once

#include <memory>

#include "kernel/dispatcher.h"
#include "kernel/services.h"
#include "printing/ble/ble_adapter.h"
#include "printing/ble/ble_connection.h"

namespace tivra::printing {

void register_ble_commands(till::CommandTable& table, std::shared_ptr<BleAdapterState> adapter,
                           std::shared_ptr<BleConnectionManager> connections, const till::Services& services);

}  // namespace tivra::printing
