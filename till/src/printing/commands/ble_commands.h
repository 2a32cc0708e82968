// The page's Bluetooth LE printer commands: discover_ble_printers,
// connect_ble_printer, disconnect_ble_printer and get_ble_connection_status,
// over the states they share, BleAdapterState and BleConnectionManager.
#pragma once

#include <memory>

#include "kernel/app.h"
#include "kernel/dispatcher.h"
#include "printing/ble/ble_adapter.h"
#include "printing/ble/ble_connection.h"

namespace tivra::printing {

void register_ble_commands(till::CommandTable& table, std::shared_ptr<BleAdapterState> adapter,
                           std::shared_ptr<BleConnectionManager> connections);

}  // namespace tivra::printing
