# escpos: the job prefix, CODE128, label code block, text-mode lines, and the
# whole receipt stream.
add_library(tivra_printing_escpos STATIC
  ${CMAKE_CURRENT_LIST_DIR}/escpos_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/receipt_stream.cpp)
target_include_directories(tivra_printing_escpos PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/till/src)
target_link_libraries(tivra_printing_escpos PUBLIC tivra_printing_layouts tivra_printing_raster tivra_core)
target_link_libraries(tivra_till PUBLIC tivra_printing_escpos)

tivra_add_test(tivra_printing_escpos_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/escpos_commands_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/receipt_stream_test.cpp
  LIBS tivra_printing_escpos tivra_printing_render_testing
  LABELS render)
