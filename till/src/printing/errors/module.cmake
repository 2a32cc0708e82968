# printing/errors: PrinterError, the error of everything between a print
# command and the paper, and Outcome, a value or that error.
tivra_till_module(tivra_printing_errors
  SOURCES printer_error.cpp
  LINKS tivra_core
  TESTS tests/printer_error_test.cpp)
