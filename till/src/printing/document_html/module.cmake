# printing/document_html: HTML documents printed through a hidden print
# surface of the shell, and the "tivra-doc" scheme that serves them.
tivra_till_module(tivra_printing_document_html
  SOURCES html_print.cpp
  LINKS tivra_printing_jobs tivra_printing_record_args tivra_till_kernel OpenSSL::Crypto
  TESTS tests/html_print_test.cpp
  TEST_LIBS tivra_till_testing
  LABELS jobs
  TIMEOUT 60)
