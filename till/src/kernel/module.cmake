# kernel: what every module of the till may include: the application handle
# with its runtime and blocking pool, the services handed to background work
# (the executor, the blocking pool, the pages' events), the dispatcher and
# command table, the argument readers and answer writers, the permissions of
# each window, the start's configuration, the client log and ending the till.
# It includes nothing of the modules nor of the assembly (till/src/app).
tivra_till_module(tivra_till_kernel
  SOURCES app.cpp app_exit.cpp app_config.cpp args.cpp dispatcher.cpp permissions.cpp client_log.cpp services.cpp
  LINKS tivra_platform tivra_core tivra_asio)
target_compile_definitions(tivra_till_kernel PUBLIC TIVRA_VERSION="${PROJECT_VERSION}"
  TIVRA_UPDATE_ENDPOINT="${TIVRA_RELEASES_BASE}/latest/update.json" TIVRA_UPDATER_PUBKEY="${TIVRA_UPDATER_PUBKEY}")

# A shell stand-in for tests: a main-thread queue, recorded events, fake windows.
add_library(tivra_till_testing STATIC ${CMAKE_CURRENT_LIST_DIR}/tests/fake_shell.cpp)
target_link_libraries(tivra_till_testing PUBLIC tivra_till_kernel)

tivra_till_module_test(tivra_till_kernel_tests
  SOURCES tests/dispatcher_test.cpp tests/client_log_test.cpp tests/services_test.cpp
  LIBS tivra_till_testing)
