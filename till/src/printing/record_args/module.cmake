# printing/record_args: the print records read as command arguments (each
# decoder refuses with the record reader's text); the print commands and the
# HTML print command share them.
tivra_till_module(tivra_printing_record_args
  SOURCES record_args.cpp
  LINKS tivra_printing_records tivra_till_kernel
  TESTS tests/record_args_test.cpp
  TEST_LIBS tivra_till_testing
  LABELS records)
