# safe_update: safe self-update in the till. The start-up guard (app.lock,
# guard.log, counted starts, the hand-over to the recovery tool), the till's
# update-state transactions, the migration guard, SafeUpdate with its phases
# and event, the eight update commands, and the update flow.
#
# The download and the minisign check are the top folder net/'s
# (tivra_update_net), which the recovery tool links too.
tivra_till_module(tivra_safe_update
  SOURCES update_phase.cpp safe_update.cpp updater.cpp guard_log.cpp guard.cpp state_ops.cpp db.cpp came_up.cpp
          flow.cpp commands.cpp
  LINKS tivra_update_net tivra_till_kernel tivra_backup tivra_offline_db_schema tivra_printing_jobs tivra_platform)

# The tests run on fixture data folders with the stand-in that records how it
# was started (tests/stand-ins), a loopback update server of their own
# (net/tests/update_server.h) and key pairs made by Debian's minisign.
if(TIVRA_BUILD_TESTS)
  add_library(tivra_safe_update_testing INTERFACE)
  target_link_libraries(tivra_safe_update_testing INTERFACE tivra_safe_update tivra_till_testing)
  target_compile_definitions(tivra_safe_update_testing INTERFACE
    TIVRA_STAND_INS="${CMAKE_CURRENT_LIST_DIR}/tests/stand-ins")
endif()

tivra_till_module_test(tivra_safe_update_tests
  SOURCES tests/update_phase_test.cpp tests/state_ops_test.cpp tests/db_test.cpp tests/guard_test.cpp
          tests/commands_test.cpp tests/flow_test.cpp
  LIBS tivra_safe_update_testing
  LABELS safe_update)

tivra_till_module_test(tivra_safe_update_start_tests
  SOURCES tests/till_start_test.cpp
  LIBS tivra_safe_update_testing
  LABELS safe_update
  TIMEOUT 120)
if(TARGET tivra_safe_update_start_tests)
  target_compile_definitions(tivra_safe_update_start_tests PRIVATE TIVRA_BINARY="$<TARGET_FILE:tivra>")
  add_dependencies(tivra_safe_update_start_tests tivra)
endif()
