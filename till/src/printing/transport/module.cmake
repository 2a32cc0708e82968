# printing/transport: printer addresses, the transport over USB (usblp device
# files and libusb), serial ports, the network and the CUPS spooler, the
# Bluetooth LE link a job borrows from the connection manager
# (ble_link_loan.h), and printer discovery.
pkg_check_modules(LIBUSB REQUIRED IMPORTED_TARGET libusb-1.0)
pkg_check_modules(LIBSERIALPORT REQUIRED IMPORTED_TARGET libserialport)
pkg_check_modules(AVAHI REQUIRED IMPORTED_TARGET avahi-client)
find_package(Cups REQUIRED)

tivra_till_module(tivra_printing_transport
  SOURCES address.cpp serial_port.cpp usb_devices.cpp spooler.cpp transport.cpp tcp_acknowledged.cpp discovery.cpp
          ble_link_loan.cpp
  LINKS tivra_printing_errors tivra_printing_records tivra_core tivra_asio PkgConfig::LIBUSB PkgConfig::LIBSERIALPORT
        PkgConfig::AVAHI Cups::Cups fmt::fmt
  TESTS tests/address_test.cpp tests/transport_test.cpp tests/discovery_test.cpp tests/spooler_test.cpp
  TEST_LIBS tivra_test_cupsd
  TIMEOUT 60)
