# layouts: the documents of receipts (with the powered-by footer), kitchen
# tickets, reports and labels.
tivra_till_module(tivra_printing_layouts
  SOURCES number_text.cpp receipt_layout.cpp ticket_layouts.cpp
  LINKS tivra_printing_renderer tivra_printing_records
  TESTS tests/document_dump.cpp tests/receipt_layout_test.cpp tests/ticket_layouts_test.cpp
  TEST_LIBS tivra_printing_render_testing
  LABELS render)
# GCC 12 reports a variant built from a moved TextBlock as "may be used
# uninitialized" (a false report of that release's optimiser); later
# releases are silent.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/receipt_layout.cpp ${CMAKE_CURRENT_LIST_DIR}/ticket_layouts.cpp
    TARGET_DIRECTORY tivra_printing_layouts PROPERTIES COMPILE_OPTIONS -Wno-maybe-uninitialized)
endif()
