// The page's Bluetooth LE printer commands: discover_ble_printers,
// connect_ble_printer, disconnect_ble_printer and get_ble_connection_status;
// and the managed states they share, BleAdapterState and
// BleConnectionManager.
#pragma once

#include <memory>

#include "lib/app.h"
#include "lib/dispatcher.h"
#include "printing/ble/ble_adapter.h"

namespace tivra::printing {

void register_ble_commands(till::CommandTable& table);

// Registers `adapter` (BlueZ on the system bus when none is given) and an
// empty BleConnectionManager, whose link print jobs may then borrow.
void register_ble_state(till::App& app, std::shared_ptr<BleAdapterState> adapter = nullptr);

}  // namespace tivra::printing
