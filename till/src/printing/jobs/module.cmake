# printing/jobs: print timing, the job history with its events, the retry
# policy and the job pipeline.
add_library(tivra_printing_jobs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/print_timing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/retry_policy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_pipeline.cpp)
target_include_directories(tivra_printing_jobs PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/till/src)
target_link_libraries(tivra_printing_jobs PUBLIC tivra_printing_status tivra_printing_lock tivra_printing_escpos
  tivra_printing_transport tivra_printing_records tivra_till_lib)
target_link_libraries(tivra_till PUBLIC tivra_printing_jobs)

tivra_add_test(tivra_printing_jobs_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/job_manager_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/print_pipeline_test.cpp
  LIBS tivra_printing_jobs tivra_virtual_printer_lib tivra_till_testing
  LABELS jobs
  TIMEOUT 120)
