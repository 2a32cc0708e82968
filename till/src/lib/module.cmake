# lib: the command layer (application handle, dispatcher and argument readers,
# permissions, client log, display size, menu events, ending the till).
tivra_till_module(tivra_till_lib
  SOURCES app.cpp app_exit.cpp app_config.cpp args.cpp dispatcher.cpp permissions.cpp client_log.cpp
          display_size.cpp menu_events.cpp
  LINKS tivra_platform tivra_core tivra_asio)
# The updater's build settings: the release area (its update document is
# "<base>/latest/update.json") and the maker's minisign public key. A build
# for shops names the maker's own key; TIVRA_RELEASES_URL and
# TIVRA_UPDATER_PUBKEY in the environment replace them at run time.
set(TIVRA_RELEASES_BASE "https://releases.grendlaft.com/pos" CACHE STRING "The release area's base address")
set(TIVRA_UPDATER_PUBKEY
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRDdEQUQ1Q0M5NDA4Q0FDNQpSV1RGeWdpVXpOWGExelkyeW1RUHdJVFJ5NTc3S1M0Ni8veUkvQldObk1uUlRiNTRWeUxYUnViQwo="
    CACHE STRING "The minisign public key that update packages are signed with, as base64 of its file")
target_compile_definitions(tivra_till_lib PUBLIC TIVRA_VERSION="${PROJECT_VERSION}"
  TIVRA_UPDATE_ENDPOINT="${TIVRA_RELEASES_BASE}/latest/update.json" TIVRA_UPDATER_PUBKEY="${TIVRA_UPDATER_PUBKEY}")

# A shell stand-in for tests: a main-thread queue, recorded events, fake windows.
add_library(tivra_till_testing STATIC ${CMAKE_CURRENT_LIST_DIR}/tests/fake_shell.cpp)
target_link_libraries(tivra_till_testing PUBLIC tivra_till_lib)

tivra_till_module_test(tivra_lib_tests
  SOURCES tests/dispatcher_test.cpp tests/client_log_test.cpp tests/display_size_test.cpp
  LIBS tivra_till_testing)
