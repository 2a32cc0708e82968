# printing/jobs: print timing, the job history with its events, the retry
# policy and the job pipeline.
tivra_till_module(tivra_printing_jobs
  SOURCES print_timing.cpp job_manager.cpp retry_policy.cpp print_pipeline.cpp
  LINKS tivra_printing_status tivra_printing_lock tivra_printing_escpos tivra_printing_transport
        tivra_printing_records tivra_till_kernel
  TESTS tests/job_manager_test.cpp tests/print_pipeline_test.cpp
  TEST_LIBS tivra_virtual_printer_lib tivra_till_testing
  LABELS jobs
  TIMEOUT 120)
