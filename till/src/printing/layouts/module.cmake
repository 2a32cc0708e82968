# layouts: the documents of receipts (with the powered-by footer), kitchen
# tickets, reports and labels.
add_library(tivra_printing_layouts STATIC
  ${CMAKE_CURRENT_LIST_DIR}/number_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/receipt_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ticket_layouts.cpp)
target_include_directories(tivra_printing_layouts PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/till/src)
target_link_libraries(tivra_printing_layouts PUBLIC tivra_printing_renderer tivra_printing_records)
target_link_libraries(tivra_till PUBLIC tivra_printing_layouts)

tivra_add_test(tivra_printing_layouts_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/document_dump.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/receipt_layout_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/ticket_layouts_test.cpp
  LIBS tivra_printing_layouts tivra_printing_render_testing
  LABELS render)
# GCC 12 reports a variant built from a moved TextBlock as "may be used
# uninitialized" (a false report of that release's optimiser); later
# releases are silent.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/receipt_layout.cpp ${CMAKE_CURRENT_LIST_DIR}/ticket_layouts.cpp
    TARGET_DIRECTORY tivra_printing_layouts PROPERTIES COMPILE_OPTIONS -Wno-maybe-uninitialized)
endif()
