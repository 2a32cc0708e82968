# printing/commands: the print records read as command arguments (a library of
# their own, which the HTML print command shares), and the print,
# status-monitor, test-page, cash-drawer, discovery and Bluetooth LE commands.
add_library(tivra_printing_record_args STATIC ${CMAKE_CURRENT_LIST_DIR}/record_args.cpp)
target_include_directories(tivra_printing_record_args PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/till/src)
target_link_libraries(tivra_printing_record_args PUBLIC tivra_printing_records tivra_till_lib)

tivra_add_test(tivra_printing_record_args_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/record_args_test.cpp
  LIBS tivra_printing_record_args tivra_till_testing
  LABELS records)

add_library(tivra_printing_commands STATIC
  ${CMAKE_CURRENT_LIST_DIR}/status_monitor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/discovery_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ble_commands.cpp)
target_include_directories(tivra_printing_commands PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/till/src)
target_link_libraries(tivra_printing_commands PUBLIC tivra_printing_document_html tivra_printing_jobs tivra_printing_status tivra_printing_lock
  tivra_printing_escpos tivra_printing_layouts tivra_printing_logo tivra_printing_raster tivra_printing_renderer
  tivra_printing_transport tivra_printing_ble tivra_printing_record_args tivra_till_lib)
target_link_libraries(tivra_till PUBLIC tivra_printing_commands)

tivra_add_test(tivra_printing_commands_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/device_commands_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/status_monitor_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/print_commands_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/discovery_commands_test.cpp
  LIBS tivra_printing_commands tivra_virtual_printer_lib tivra_till_testing tivra_printing_render_testing
       tivra_test_cupsd
  LABELS jobs
  TIMEOUT 180)
