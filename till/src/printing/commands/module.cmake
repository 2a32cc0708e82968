# printing/commands: the print, status-monitor, test-page, cash-drawer,
# discovery and Bluetooth LE commands.
tivra_till_module(tivra_printing_commands
  SOURCES status_monitor.cpp device_commands.cpp print_commands.cpp discovery_commands.cpp ble_commands.cpp
  LINKS tivra_printing_document_html tivra_printing_jobs tivra_printing_status tivra_printing_lock
        tivra_printing_escpos tivra_printing_layouts tivra_printing_logo tivra_printing_raster tivra_printing_renderer
        tivra_printing_transport tivra_printing_ble tivra_printing_record_args tivra_till_kernel
  TESTS tests/device_commands_test.cpp tests/status_monitor_test.cpp tests/print_commands_test.cpp
        tests/discovery_commands_test.cpp
  TEST_LIBS tivra_virtual_printer_lib tivra_till_testing tivra_printing_render_testing tivra_test_cupsd
  LABELS jobs
  TIMEOUT 180)
