// The discovery commands: `discover_printers` (attached USB devices, serial
// ports and mDNS announcements; `includeAllSerial` also lists the serial ports
// that are neither USB nor Bluetooth) and `discover_system_printers` (the
// spooler's queues). Both answer lists of DiscoveredPrinter.
#pragma once

#include "kernel/dispatcher.h"

namespace tivra::printing {

void register_discovery_commands(till::CommandTable& table);

}  // namespace tivra::printing
