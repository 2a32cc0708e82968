# printing/document_html: HTML documents printed through a hidden print
# surface of the shell, and the "tivra-doc" scheme that serves them.
add_library(tivra_printing_document_html STATIC ${CMAKE_CURRENT_LIST_DIR}/html_print.cpp)
target_include_directories(tivra_printing_document_html PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/till/src)
target_link_libraries(tivra_printing_document_html PUBLIC tivra_printing_jobs tivra_printing_record_args tivra_till_lib
  OpenSSL::Crypto)
target_link_libraries(tivra_till PUBLIC tivra_printing_document_html)

tivra_add_test(tivra_printing_document_html_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/html_print_test.cpp
  LIBS tivra_printing_document_html tivra_till_testing
  LABELS jobs
  TIMEOUT 60)
