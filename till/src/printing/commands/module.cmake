# printing/commands: the print, status-monitor, test-page and cash-drawer
# commands.
add_library(tivra_printing_commands STATIC
  ${CMAKE_CURRENT_LIST_DIR}/status_monitor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_commands.cpp)
target_include_directories(tivra_printing_commands PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/till/src)
target_link_libraries(tivra_printing_commands PUBLIC tivra_printing_document_html tivra_printing_jobs tivra_printing_status tivra_printing_lock
  tivra_printing_escpos tivra_printing_layouts tivra_printing_logo tivra_printing_raster tivra_printing_renderer
  tivra_printing_transport tivra_printing_records tivra_till_lib)
target_link_libraries(tivra_till PUBLIC tivra_printing_commands)

tivra_add_test(tivra_printing_commands_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/device_commands_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/status_monitor_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/print_commands_test.cpp
  LIBS tivra_printing_commands tivra_virtual_printer_lib tivra_till_testing tivra_printing_render_testing
  LABELS jobs
  TIMEOUT 180)
