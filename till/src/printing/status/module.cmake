# printing/status: the real-time status query (DLE EOT 1 to 4) and its
# decoding.
add_library(tivra_printing_status STATIC ${CMAKE_CURRENT_LIST_DIR}/status_query.cpp)
target_include_directories(tivra_printing_status PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/till/src)
target_link_libraries(tivra_printing_status PUBLIC tivra_printing_transport tivra_printing_records)
target_link_libraries(tivra_till PUBLIC tivra_printing_status)

tivra_add_test(tivra_printing_status_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/status_query_test.cpp
  LIBS tivra_printing_status tivra_till_testing
  LABELS jobs
  TIMEOUT 60)
