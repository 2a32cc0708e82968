# printing/records: the print records the page sends (printer, receipt,
# template, label, HTML document, report, kitchen ticket) with their readers,
# and the JSON forms of print jobs and printer status. Data only: reading them
# as command arguments is printing/commands' job.
tivra_till_module(tivra_printing_records
  SOURCES read_rules.cpp enums.cpp printer_config.cpp receipt.cpp label.cpp document_args.cpp report.cpp
          kitchen_ticket.cpp print_job.cpp printer_status.cpp
  LINKS tivra_core
  TESTS tests/record_dump.cpp tests/printer_config_test.cpp tests/receipt_test.cpp tests/label_document_test.cpp
        tests/report_test.cpp tests/kitchen_ticket_test.cpp tests/print_job_test.cpp
  LABELS records)
