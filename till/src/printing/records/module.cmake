# printing/records: the print records the page sends (printer, receipt,
# template, label, HTML document, report, kitchen ticket) with their readers,
# and the JSON forms of print jobs and printer status. Data only: reading them
# as command arguments is printing/commands' job.
set(records_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(tivra_printing_records STATIC
  ${records_dir}/read_rules.cpp
  ${records_dir}/enums.cpp
  ${records_dir}/printer_config.cpp
  ${records_dir}/receipt.cpp
  ${records_dir}/label.cpp
  ${records_dir}/document_args.cpp
  ${records_dir}/report.cpp
  ${records_dir}/kitchen_ticket.cpp
  ${records_dir}/print_job.cpp
  ${records_dir}/printer_status.cpp)
target_include_directories(tivra_printing_records PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/till/src)
target_link_libraries(tivra_printing_records PUBLIC tivra_core)
target_link_libraries(tivra_till PUBLIC tivra_printing_records)

tivra_add_test(tivra_printing_records_tests
  SOURCES ${records_dir}/tests/record_dump.cpp
          ${records_dir}/tests/printer_config_test.cpp
          ${records_dir}/tests/receipt_test.cpp
          ${records_dir}/tests/label_document_test.cpp
          ${records_dir}/tests/report_test.cpp
          ${records_dir}/tests/kitchen_ticket_test.cpp
          ${records_dir}/tests/print_job_test.cpp
  LIBS tivra_printing_records
  LABELS records)
