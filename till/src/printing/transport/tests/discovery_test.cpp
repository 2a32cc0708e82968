/*
 * Checks which candidates discovery lists, and under which id and name, by passing hand-made
 * records to the functions for USB devices, serial ports, mDNS services and spooler queues. Most
 * expectations join a whole result into one string, so a missing, extra or reordered entry fails
 * the test. The spooler part checks only the decision whether a queue is virtual.
 */
#include "printing/transport/discovery.h"

#include <gtest/gtest.h>

namespace tivra::printing {
namespace {

// The defaults describe a device with no interface classes and no driver, so a row that sets
// neither can be admitted by its IDs alone.
UsbDeviceRecord usb(std::uint16_t vid, std::uint16_t pid, std::optional<std::string> product,
                    std::optional<std::string> serial, std::vector<std::uint8_t> classes = {},
                    std::optional<std::string> driver = std::nullopt) {
  UsbDeviceRecord r;
  r.info = {std::move(product), std::move(serial), vid, pid};
  r.interface_classes = std::move(classes);
  r.driver = std::move(driver);
  return r;
}

TEST(Discovery, UsbAdmissionIdsAndNames) {
  const std::vector<UsbDeviceRecord> devices = {
      usb(0x04B8, 0x0E15, std::nullopt, "X1"),  // known vendor, no printer interface
      usb(0x04B8, 0x0E15, "TM-T20", ""),        // empty serial: no serial in the id
      usb(0x1504, 0x0006, std::nullopt, std::nullopt),
      usb(0x0FE6, 0x811E, "POS58", std::nullopt, {7}),                // printer class
      usb(0x0416, 0x5011, std::nullopt, std::nullopt, {3}, "USBLP"),  // bound to the printer driver
      usb(0x046D, 0xC52B, "Receiver", std::nullopt, {3}),             // a mouse receiver: not listed
  };
  // The entries keep the input order. The first two devices share their IDs and stay apart only
  // through the serial X1, and a device without a product is named after its IDs.
  EXPECT_EQ(
      serialize_discovered_printers(usb_printers(devices)),
      R"([{"id":"usb:04B8:0E15:X1","name":"USB Printer 04B8:0E15","connectionType":"usb","isOnline":true,"isVirtual":false},)"
      R"({"id":"usb:04B8:0E15","name":"TM-T20","connectionType":"usb","isOnline":true,"isVirtual":false},)"
      R"({"id":"usb:1504:0006","name":"USB Printer 1504:0006","connectionType":"usb","isOnline":true,"isVirtual":false},)"
      R"({"id":"usb:0FE6:811E","name":"POS58","connectionType":"usb","isOnline":true,"isVirtual":false},)"
      R"({"id":"usb:0416:5011","name":"USB Printer 0416:5011","connectionType":"usb","isOnline":true,"isVirtual":false}])");
  EXPECT_EQ(serialize_discovered_printers({}), "[]");
  // The signalStrength key is written only when there is a value: the USB entries above lack it,
  // while -40 here puts it between isOnline and isVirtual.
  DiscoveredPrinter strong{"bt:x", "x", ConnectionType::bluetoothLe, true, -40, false};
  std::string one;
  write_discovered_printer(strong, one);
  EXPECT_EQ(
      one,
      R"({"id":"bt:x","name":"x","connectionType":"bluetoothLe","isOnline":true,"signalStrength":-40,"isVirtual":false})");
}

TEST(Discovery, SerialClassification) {
  using K = SerialPortInfo::Kind;
  const std::vector<SerialPortInfo> ports = {
      {"/dev/ttyS0", K::pci, std::nullopt},        {"/dev/ttyUSB0", K::usb, "USB Serial Adapter (COM4)"},
      {"/dev/ttyACM0", K::usb, std::nullopt},      {"/dev/rfcomm0", K::other, std::nullopt},
      {"/dev/ttyBT7", K::bluetooth, std::nullopt}, {"/dev/bluetooth-printer", K::other, std::nullopt},
  };
  // The set spells the path in capitals and the port list in lower case; the resulting id keeps
  // the port's own spelling.
  const std::set<std::string> bt = {"/DEV/RFCOMM0"};
  std::string listed;
  for (const auto& p : classify_serial_ports(ports, bt, false))
    listed += p.id + "|" + p.name + "|" + std::string(connection_type_text(p.connectionType)) + "\n";
  // With the last argument false the PCI port is left out. /dev/bluetooth-printer is not in the
  // set and still becomes a bt entry, while ttyBT7, marked Bluetooth only by its kind, stays
  // serial with BT: before its name.
  EXPECT_EQ(listed,
            "serial:/dev/ttyUSB0|USB Serial Adapter (COM4)|serial\n"
            "serial:/dev/ttyACM0|/dev/ttyACM0|serial\n"
            "bt:/dev/rfcomm0|/dev/rfcomm0|bluetoothSpp\n"
            "serial:/dev/ttyBT7|BT: /dev/ttyBT7|serial\n"
            "bt:/dev/bluetooth-printer|/dev/bluetooth-printer|bluetoothSpp\n");
  // With true the PCI port is listed too, in its input position, which makes six entries instead
  // of five.
  const auto all = classify_serial_ports(ports, bt, true);
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[0].id, "serial:/dev/ttyS0");
  EXPECT_EQ(all[0].name, "/dev/ttyS0");
}

TEST(Discovery, MdnsAddressesAndNames) {
  EXPECT_EQ(pick_mdns_address({{false, "192.168.1.9"}, {false, "192.168.1.10"}, {true, "fe80::1"}}), "192.168.1.10");
  EXPECT_EQ(pick_mdns_address({{true, "fe80::2%eth0"}, {true, "fe80::1%eth0"}}), "[fe80::1%eth0]");
  EXPECT_EQ(pick_mdns_address({}), std::nullopt);
  // The id leaves out port 9100 and keeps others, such as 631. The second service is dropped
  // although its port differs, since only the address is compared. A blank instance name is
  // replaced by one made from the address, and a service without addresses is skipped.
  const std::vector<MdnsService> resolved = {
      {"Kitchen Printer._pdl-datastream._tcp.local.", 9100, {{false, "192.168.1.50"}}},
      {"Kitchen Printer._ipp._tcp.local.", 631, {{false, "192.168.1.50"}}},  // same address: dropped
      {"   ._ipp._tcp.local.", 631, {{false, "192.168.1.51"}}},
      {"Bar\\.Printer._printer._tcp.local.", 9100, {{true, "fe80::1%eth0"}}},
      {"No address._ipp._tcp.local.", 631, {}},
  };
  std::string listed;
  for (const auto& p : mdns_printers(resolved)) listed += p.id + "|" + p.name + "\n";
  EXPECT_EQ(listed,
            "network:192.168.1.50|Kitchen Printer\n"
            "network:192.168.1.51:631|Network Printer (192.168.1.51)\n"
            "network:[fe80::1%eth0]|Bar\n");
}

TEST(Discovery, VirtualSpoolerPrinters) {
  struct Case {
    const char* port;
    const char* driver;
    std::uint32_t attributes;
    bool is_virtual;
  };
  // Either the port, the driver name or the fax attribute can make a queue virtual. Blanks and
  // letter case in the port do not matter, as "  FILE:  " shows. The two ESC/POS rows differ only
  // in the attribute, and the two Local Raw Printer rows only in the port, so each pair isolates
  // one cause.
  const Case cases[] = {
      {"nul:", "", 0, true},
      {"  FILE:  ", "", 0, true},
      {"XPSPort:", "", 0, true},
      {"USB001", "Microsoft Print To PDF", 0, true},
      {"USB001", "Office Fax Driver", 0, true},
      {"USB001", "ESC/POS", printer_attribute_fax, true},
      {"USB001", "ESC/POS", 0, false},
      {"file:/dev/null", "Local Raw Printer", 0, true},
      {"cups-pdf:/", "Generic CUPS-PDF Printer", 0, true},
      {"socket://10.0.0.5:9100", "Local Raw Printer", 0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_virtual_system_printer(c.port, c.driver, c.attributes), c.is_virtual) << c.port << " " << c.driver;
}

}  // namespace
}  // namespace tivra::printing
