# printing/status: the real-time status query (DLE EOT 1 to 4) and its
# decoding.
tivra_till_module(tivra_printing_status
  SOURCES status_query.cpp
  LINKS tivra_printing_transport tivra_printing_records
  TESTS tests/status_query_test.cpp
  TEST_LIBS tivra_till_testing
  LABELS jobs
  TIMEOUT 60)
