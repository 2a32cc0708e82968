# printing/printer_lock: the mutex for runtime tasks and the per-printer lock
# with its key.
add_library(tivra_printing_lock STATIC
  ${CMAKE_CURRENT_LIST_DIR}/async_mutex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/printer_lock.cpp)
target_include_directories(tivra_printing_lock PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/till/src)
target_link_libraries(tivra_printing_lock PUBLIC tivra_printing_transport tivra_printing_records tivra_asio)
target_link_libraries(tivra_till PUBLIC tivra_printing_lock)

tivra_add_test(tivra_printing_lock_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/printer_lock_test.cpp
  LIBS tivra_printing_lock
  LABELS jobs
  TIMEOUT 30)
