# Processes and machine facts: starting programs detached (posix_spawn in a
# session of its own, or CreateProcessW with no inherited handle; optionally
# under a time limit) and the machine's last start time.
if(WIN32)
  target_sources(tivra_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../windows/process.cpp
                                        ${CMAKE_CURRENT_LIST_DIR}/../windows/system_facts.cpp
                                        ${CMAKE_CURRENT_LIST_DIR}/../boot_time_text.cpp)
  target_link_libraries(tivra_platform PUBLIC ntdll)

  # The program the tests start: it reports what it was given.
  add_executable(tivra_process_test_child ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/process_test_child.cpp)
  tivra_add_test(tivra_process_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/process_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/test_folder.cpp
    LIBS tivra_platform
    LABELS platform)
  if(TARGET tivra_process_tests)
    add_dependencies(tivra_process_tests tivra_process_test_child)
  endif()
  return()
endif()

target_sources(tivra_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../process.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/../system_facts.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/../boot_time_text.cpp)

tivra_add_test(tivra_process_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../tests/process_test.cpp
  LIBS tivra_platform
  LABELS platform)
