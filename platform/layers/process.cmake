# Processes and machine facts: starting programs detached (posix_spawn, in a
# session of their own, optionally under a time limit) and the machine's last
# start time.
target_sources(tivra_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../process.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/../system_facts.cpp)

tivra_add_test(tivra_process_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../tests/process_test.cpp
  LIBS tivra_platform
  LABELS platform)
