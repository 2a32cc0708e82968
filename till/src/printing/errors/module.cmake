# printing/errors: PrinterError, the error of everything between a print
# command and the paper, and Outcome, a value or that error.
add_library(tivra_printing_errors STATIC ${CMAKE_CURRENT_LIST_DIR}/printer_error.cpp)
target_include_directories(tivra_printing_errors PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/till/src)
target_link_libraries(tivra_printing_errors PUBLIC tivra_core)
target_link_libraries(tivra_till PUBLIC tivra_printing_errors)

tivra_add_test(tivra_printing_errors_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/printer_error_test.cpp
  LIBS tivra_printing_errors)
