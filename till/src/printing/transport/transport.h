// Transport: the open connection to one printer, and the operations on it.
//
// A PrinterConfig becomes a Transport with open_transport; transport_write
// sends bytes and transport_read waits for one status byte within a time
// limit; transport_close empties it. The USB library (libusb) serves printer
// devices not bound to the kernel's printer driver, the usblp device files
// stand for the system's USB printing driver, termios for serial ports, TCP
// for network printers, CUPS raw jobs for the system's spooler, and a
// Bluetooth LE printer's link is borrowed from its connection manager
// (printing/ble).
//
// A transport belongs to the one task that opened it; callers hold the
// printer lock around its whole life.
#pragma once

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/thread_pool.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "printing/errors/printer_error.h"
#include "printing/records/printer_config.h"
#include "printing/transport/address.h"
#include "printing/transport/ble_link_loan.h"
#include "printing/transport/serial_port.h"
#include "printing/transport/usb_devices.h"

namespace tivra::printing {

struct UsbTransport {
  std::shared_ptr<UsbClaim> interface;  // released when the transport is discarded
  std::uint8_t out_endpoint = 0;
  std::uint8_t in_endpoint = 0;  // 0 when the interface has no IN endpoint
};

struct SerialTransport {
  std::optional<SerialPort> port;  // absent after close, and while a write or read has it
};

struct NetworkTransport {
  std::string address;  // as configured
  // Absent until the first connect. Its executor is a strand of its own: each
  // operation on it runs there together with its time limit.
  std::shared_ptr<asio::ip::tcp::socket> stream;
  std::uint64_t written = 0;       // bytes the system took for sending on this stream
  bool closed_by_printer = false;  // an operation found the printer had reset or closed it
};

struct SystemTransport {
  std::string queue_name;
};

struct UsbPrintTransport {
  std::optional<UsbPrintHandle> handle;  // absent after close
};

// A Bluetooth LE printer's link, borrowed from its connection manager;
// closing the transport hands it back and leaves the link up.
struct BleLinkTransport {
  std::shared_ptr<BleLinkLoan> link;  // absent after close
  std::uint64_t acknowledged = 0;     // bytes the printer acknowledged over this loan
};

using Transport =
    std::variant<UsbTransport, SerialTransport, NetworkTransport, SystemTransport, UsbPrintTransport, BleLinkTransport>;

// Opens the printer of `config` (blocking: USB enumeration, device and port
// opens). Reads only connectionType, address and baudRate.
Outcome<Transport> open_transport(const PrinterConfig& config);

// The same open, run on the blocking pool so that no runtime worker waits on
// a device.
asio::awaitable<Outcome<Transport>> open_transport_on_pool(asio::thread_pool& pool, const PrinterConfig& config);

// Empties the transport; a second close does nothing. Never fails.
void transport_close(Transport& transport);

// Connects a network transport when it holds no stream yet (within 3 s).
asio::awaitable<Outcome<void>> network_transport_connect(NetworkTransport& transport);

// Sends `bytes`.
asio::awaitable<Outcome<void>> transport_write(asio::thread_pool& blocking, Transport& transport,
                                               std::span<const std::uint8_t> bytes);

// Waits until the bytes written to a network printer have left the till: its
// socket's send queue is empty, the printer having acknowledged them. Fails
// with Timeout when the printer takes nothing for `limit`, and with an Io
// error when it resets or closes the connection. Every other connection hands
// its bytes over within its write: nothing to wait for.
asio::awaitable<Outcome<void>> transport_wait_sent(Transport& transport, std::chrono::milliseconds limit);

// What the connection tells of the bytes written that the printer took.
struct BytesTaken {
  std::uint64_t count = 0;
  // The count is what the printer's network end acknowledged: its printing
  // part may have kept fewer, the rest dropped when it hung up.
  bool at_most = false;
};

// For a network printer, the bytes its end acknowledged (also after a reset,
// which empties the send queue), else those written less those still queued;
// for a Bluetooth LE printer, the pieces it acknowledged. Nothing for other
// connections, whose completed writes are the printer's.
std::optional<BytesTaken> transport_bytes_taken(const Transport& transport);

// Whether the printer reset or closed the connection under an operation.
bool transport_closed_by_printer(const Transport& transport);

// Waits up to `limit_ms` for one byte from the printer.
asio::awaitable<Outcome<std::uint8_t>> transport_read(asio::thread_pool& blocking, Transport& transport,
                                                      std::uint64_t limit_ms);

}  // namespace tivra::printing
