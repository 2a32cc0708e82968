# printing/ble: Bluetooth LE printers: the scan and the printer profiles, the
# adapter and the printer link over BlueZ (D-Bus, through GDBus), and the
# connection manager with its keep-alive. Their commands are printing/commands'.
#
# The link a print job borrows (BleLinkLoan) is the transport's interface
# (printing/transport/ble_link_loan.h); the connection manager lends it.

tivra_till_module(tivra_printing_ble
  SOURCES ble_profiles.cpp dbus_connection.cpp bluez.cpp ble_clock.cpp ble_adapter.cpp ble_link.cpp ble_scan.cpp
          ble_connection.cpp
  LINKS tivra_printing_lock tivra_printing_records tivra_printing_transport
        tivra_printing_errors tivra_core tivra_asio tivra_till_kernel tivra_glib_owned PkgConfig::GLIB)

# The tests run against a BlueZ stand-in on a private bus of their own.
if(TIVRA_BUILD_TESTS)
  add_library(tivra_printing_ble_testing STATIC ${CMAKE_CURRENT_LIST_DIR}/tests/private_bluez.cpp)
  target_link_libraries(tivra_printing_ble_testing PUBLIC tivra_printing_ble PkgConfig::GLIB)
  target_compile_definitions(tivra_printing_ble_testing PRIVATE
    TIVRA_BLE_STANDIN="${CMAKE_SOURCE_DIR}/tools/ble-printer-standin/bluez_printers.py")
endif()

tivra_till_module_test(tivra_printing_ble_tests
  SOURCES tests/ble_profiles_test.cpp tests/ble_link_test.cpp tests/ble_connection_test.cpp tests/ble_print_test.cpp
  LIBS tivra_printing_ble_testing tivra_printing_commands tivra_till_testing tivra_virtual_printer_lib
       tivra_printing_render_testing
  LABELS ble
  TIMEOUT 120)
