# printing/transport: printer addresses, the transport over USB (usblp device
# files and libusb), serial ports, the network and the CUPS spooler, and
# printer discovery.
pkg_check_modules(LIBUSB REQUIRED IMPORTED_TARGET libusb-1.0)
pkg_check_modules(LIBSERIALPORT REQUIRED IMPORTED_TARGET libserialport)
pkg_check_modules(AVAHI REQUIRED IMPORTED_TARGET avahi-client)
find_package(Cups REQUIRED)

add_library(tivra_printing_transport STATIC
  ${CMAKE_CURRENT_LIST_DIR}/address.cpp
  ${CMAKE_CURRENT_LIST_DIR}/serial_port.cpp
  ${CMAKE_CURRENT_LIST_DIR}/usb_devices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spooler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/discovery.cpp)
target_include_directories(tivra_printing_transport PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/till/src)
target_link_libraries(tivra_printing_transport PUBLIC tivra_printing_errors tivra_printing_records tivra_core tivra_asio
  PkgConfig::LIBUSB PkgConfig::LIBSERIALPORT PkgConfig::AVAHI Cups::Cups tivra_printing_ble_loan)
target_link_libraries(tivra_till PUBLIC tivra_printing_transport)

tivra_add_test(tivra_printing_transport_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/address_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/transport_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/discovery_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/spooler_test.cpp
  LIBS tivra_printing_transport tivra_test_cupsd
  TIMEOUT 60)
