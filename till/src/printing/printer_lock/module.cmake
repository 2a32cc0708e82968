# printing/printer_lock: the mutex for runtime tasks and the per-printer lock
# with its key.
tivra_till_module(tivra_printing_lock
  SOURCES async_mutex.cpp printer_lock.cpp
  LINKS tivra_printing_transport tivra_printing_records tivra_asio
  TESTS tests/printer_lock_test.cpp
  LABELS jobs
  TIMEOUT 30)
