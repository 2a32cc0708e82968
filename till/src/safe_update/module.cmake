# safe_update: safe self-update in the till. The start-up guard (app.lock,
# guard.log, counted starts, the hand-over to the recovery tool), the till's
# update-state transactions, the migration guard, SafeUpdate with its phases
# and event, the eight update commands, and the update flow.
#
# tivra_update_net (the https-only download and the minisign check) depends
# on nothing of the till, so the recovery tool can link it too.
pkg_check_modules(TIVRA_UPDATE_NET REQUIRED IMPORTED_TARGET libcurl libsodium)
add_library(tivra_update_net STATIC
  ${CMAKE_CURRENT_LIST_DIR}/http_get.cpp
  ${CMAKE_CURRENT_LIST_DIR}/minisign.cpp)
target_include_directories(tivra_update_net PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/till/src)
target_link_libraries(tivra_update_net PUBLIC tivra_core fmt::fmt PkgConfig::TIVRA_UPDATE_NET)
target_compile_definitions(tivra_update_net PRIVATE TIVRA_VERSION="${PROJECT_VERSION}")

add_library(tivra_safe_update STATIC
  ${CMAKE_CURRENT_LIST_DIR}/update_phase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/safe_update.cpp
  ${CMAKE_CURRENT_LIST_DIR}/updater.cpp
  ${CMAKE_CURRENT_LIST_DIR}/guard_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/guard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/state_ops.cpp
  ${CMAKE_CURRENT_LIST_DIR}/db.cpp
  ${CMAKE_CURRENT_LIST_DIR}/came_up.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/start_up.cpp)
target_include_directories(tivra_safe_update PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/till/src)
target_link_libraries(tivra_safe_update PUBLIC tivra_update_net tivra_till_lib tivra_backup tivra_offline_db_schema
  tivra_printing_jobs tivra_platform)
target_link_libraries(tivra_till PUBLIC tivra_safe_update)

# The tests run on fixture data folders with the stand-in that records how it
# was started (tests/stand-ins), a loopback update server of their own
# (tests/update_server.h) and key pairs made by Debian's minisign.
if(TIVRA_BUILD_TESTS)
  add_library(tivra_safe_update_testing INTERFACE)
  target_link_libraries(tivra_safe_update_testing INTERFACE tivra_safe_update tivra_till_testing)
  target_compile_definitions(tivra_safe_update_testing INTERFACE
    TIVRA_STAND_INS="${CMAKE_CURRENT_LIST_DIR}/tests/stand-ins")
endif()

tivra_add_test(tivra_safe_update_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/update_phase_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/state_ops_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/db_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/guard_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/commands_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/flow_test.cpp
  LIBS tivra_safe_update_testing
  LABELS safe_update)

tivra_add_test(tivra_safe_update_start_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/till_start_test.cpp
  LIBS tivra_safe_update_testing
  LABELS safe_update
  TIMEOUT 120)
if(TARGET tivra_safe_update_start_tests)
  target_compile_definitions(tivra_safe_update_start_tests PRIVATE TIVRA_BINARY="$<TARGET_FILE:tivra>")
  add_dependencies(tivra_safe_update_start_tests tivra)
endif()
