// The per-printer lock: one conversation with a printer at a time, so that no
// job, status query or drawer pulse interleaves its bytes with another's.
// A printer is named by a key made from its connection type and address, so
// that every spelling of one device's address shares one lock.
#pragma once

#include <asio/awaitable.hpp>
#include <string>

#include "printing/printer_lock/async_mutex.h"
#include "printing/records/printer_config.h"

namespace tivra::printing {

// "usb:04B8:0202", "serial:COM3", "net:192.168.1.50:9100", "ble:AA:BB",
// "system:Front Desk". A serial port given as a path that is a symbolic link
// is named by the device it leads to.
std::string printer_lock_key(const PrinterConfig& config);

// Waits, first come first served and without a time limit, until the printer
// is free; the guard frees it when dropped.
asio::awaitable<AsyncGuard> lock_printer(const PrinterConfig& config);

}  // namespace tivra::printing
