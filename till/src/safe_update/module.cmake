# safe_update: safe self-update in the till. The start-up guard (app.lock,
# guard.log, counted starts, the hand-over to the recovery tool), the till's
# update-state transactions, the migration guard, SafeUpdate with its phases
# and event, the eight update commands, and the update flow.
#
# tivra_update_net (the https-only download and the minisign check) depends
# on nothing of the till, so the recovery tool can link it too.
#
# The trusted update key comes in two builds (update_key.h): the shop's,
# with only the built-in key, and the one for tests, which
# TIVRA_UPDATER_PUBKEY replaces; TIVRA_TEST_UPDATE_KEY picks the one that
# tivra_update_net, and so both programs, link.
tivra_till_module(tivra_update_key_shop PART SOURCES update_key_shop.cpp LINKS tivra_core)
tivra_till_module(tivra_update_key_test PART SOURCES update_key_test.cpp LINKS tivra_core)
if(TIVRA_TEST_UPDATE_KEY)
  set(tivra_update_key tivra_update_key_test)
else()
  set(tivra_update_key tivra_update_key_shop)
endif()
pkg_check_modules(TIVRA_UPDATE_NET REQUIRED IMPORTED_TARGET libcurl libsodium)
tivra_till_module(tivra_update_net PART
  SOURCES http_get.cpp minisign.cpp
  LINKS tivra_core fmt::fmt PkgConfig::TIVRA_UPDATE_NET ${tivra_update_key})
target_compile_definitions(tivra_update_net PRIVATE TIVRA_VERSION="${PROJECT_VERSION}")

tivra_till_module(tivra_safe_update
  SOURCES update_phase.cpp safe_update.cpp updater.cpp guard_log.cpp guard.cpp state_ops.cpp db.cpp came_up.cpp
          flow.cpp commands.cpp start_up.cpp
  LINKS tivra_update_net tivra_till_lib tivra_backup tivra_offline_db_schema tivra_printing_jobs tivra_platform)

# The tests run on fixture data folders with the stand-in that records how it
# was started (tests/stand-ins), a loopback update server of their own
# (tests/update_server.h) and key pairs made by Debian's minisign.
if(TIVRA_BUILD_TESTS)
  add_library(tivra_safe_update_testing INTERFACE)
  target_link_libraries(tivra_safe_update_testing INTERFACE tivra_safe_update tivra_till_testing)
  target_compile_definitions(tivra_safe_update_testing INTERFACE
    TIVRA_STAND_INS="${CMAKE_CURRENT_LIST_DIR}/tests/stand-ins")
endif()

# Each build of the update key against the same cases, in every build tree.
tivra_till_module_test(tivra_update_key_shop_tests
  SOURCES tests/update_key_test.cpp
  LIBS tivra_update_key_shop
  LABELS safe_update)
tivra_till_module_test(tivra_update_key_test_build_tests
  SOURCES tests/update_key_test.cpp
  LIBS tivra_update_key_test
  LABELS safe_update)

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
