// Printer discovery: the printers the till can reach, from attached USB
// devices, serial ports (Bluetooth serial ports among them), printers that
// announce themselves by mDNS, and the system spooler's queues. Each found
// printer is a DiscoveredPrinter, written in its compact JSON form.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "printing/records/enums.h"
#include "printing/transport/address.h"
#include "printing/transport/usb_devices.h"

namespace tivra::printing {

struct DiscoveredPrinter {
  std::string id;
  std::string name;
  ConnectionType connectionType = ConnectionType::usb;
  bool isOnline = true;
  std::optional<std::int16_t> signalStrength;  // left out of the JSON when absent
  bool isVirtual = false;
};

void write_discovered_printer(const DiscoveredPrinter& printer, std::string& out);
std::string serialize_discovered_printers(std::vector<DiscoveredPrinter> printers);

// USB: devices of the three known vendors, with a printer-class interface,
// or bound to the kernel's printer driver.
std::vector<DiscoveredPrinter> usb_printers(const std::vector<UsbDeviceRecord>& devices);

// One serial port as the serial-port library lists it.
struct SerialPortInfo {
  enum class Kind { usb, pci, bluetooth, other };
  std::string name;  // "/dev/ttyUSB0"
  Kind kind = Kind::other;
  std::optional<std::string> usb_product;
};
using SerialPortLister = std::function<Outcome<std::vector<SerialPortInfo>>()>;
// The system's ports, through libserialport.
Outcome<std::vector<SerialPortInfo>> list_serial_ports();
// The names of the Bluetooth serial ports (RFCOMM devices), upper-cased.
std::set<std::string> bluetooth_port_names();

std::vector<DiscoveredPrinter> classify_serial_ports(const std::vector<SerialPortInfo>& ports,
                                                     const std::set<std::string>& bluetooth_names, bool include_all);
Outcome<std::vector<DiscoveredPrinter>> discover_serial_ports(bool include_all);

// One address of a resolved mDNS service.
struct MdnsAddress {
  bool v6 = false;
  std::string text;  // dotted decimal, or RFC 5952 form with any zone ("fe80::1%eth0")
};
std::optional<std::string> pick_mdns_address(const std::vector<MdnsAddress>& addresses);

struct MdnsService {
  std::string full_name;  // "Kitchen Printer._ipp._tcp.local."
  std::uint16_t port = 0;
  std::vector<MdnsAddress> addresses;
};
// Turns resolved services, in order, into printers: the first resolution of
// an address wins.
std::vector<DiscoveredPrinter> mdns_printers(const std::vector<MdnsService>& resolved);

// The spooler's printers.
struct SystemPrinterInfo {
  std::string name;
  std::string port;    // the queue's device URI
  std::string driver;  // its make and model
  std::uint32_t attributes = 0;
};
inline constexpr std::uint32_t printer_attribute_fax = 0x4000;
bool is_virtual_system_printer(std::string_view port, std::string_view driver, std::uint32_t attributes);
DiscoveredPrinter system_printer_to_discovered(const SystemPrinterInfo& info);
// Every queue of the spooler, in its order; never fails (empty on errors).
std::vector<DiscoveredPrinter> enum_system_printers();

// The whole discovery: USB, then serial, then mDNS (3 s); a failing source is
// logged and gives nothing.
std::vector<DiscoveredPrinter> discover_printers(bool include_all_serial);

}  // namespace tivra::printing
