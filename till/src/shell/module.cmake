# shell: the desktop shell. The window on WebKitGTK, the browser bridge on
# libsoup, the page registry and the shell's plug-in commands, all on the
# GLib main loop; the embedded asset table and the content-security policy
# that both serve the page with; the single-instance hand-off.
include(TivraWeb)

# The asset table's lookup and the page policy, free of GTK.
add_library(tivra_shell_assets STATIC
  ${CMAKE_CURRENT_LIST_DIR}/assets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/csp.cpp)
target_include_directories(tivra_shell_assets PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/till/src)
target_link_libraries(tivra_shell_assets PUBLIC tivra_core OpenSSL::Crypto)

add_library(tivra_shell STATIC
  ${CMAKE_CURRENT_LIST_DIR}/pages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_global.cpp
  ${CMAKE_CURRENT_LIST_DIR}/single_instance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_shell.cpp)
target_link_libraries(tivra_shell PUBLIC tivra_shell_assets tivra_till_lib tivra_platform tivra_printing_document_html Cups::Cups
  PkgConfig::WEBKIT PkgConfig::GTK3 PkgConfig::SOUP PkgConfig::GLIB)
tivra_embed_text(tivra_shell INPUT ${CMAKE_CURRENT_LIST_DIR}/shell_global.js
  HEADER shell/shell_global_js.h NAME shell_global_js NAMESPACE tivra::till::shell)

# The front end built into the program.
tivra_web_dist(tivra_web_dist_dir tivra_web_dist_depends)
tivra_asset_table(tivra_embedded_assets FUNCTION embedded_asset_table DIR ${tivra_web_dist_dir}
  DEPENDS ${tivra_web_dist_depends} REQUIRE /index.html)
target_link_libraries(tivra_till PUBLIC tivra_shell tivra_embedded_assets)

# bridge ---------------------------------------------------------------------
# (kept by the browser bridge: its sources, scripts and tests)
target_sources(tivra_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/bridge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bridge_access.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bridge_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bridge_ipc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bridge_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bridge_server.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bridge_socket.cpp)
tivra_embed_text(tivra_shell INPUT ${CMAKE_CURRENT_LIST_DIR}/bridge_transport.js
  HEADER shell/bridge_transport_js.h NAME bridge_transport_js_text NAMESPACE tivra::till::shell)
tivra_add_test(tivra_shell_bridge_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/bridge_parts_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/bridge_server_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/bridge_test_client.cpp
  LIBS tivra_shell
  TIMEOUT 60)
# The whole run, serving the front end built into the program.
tivra_add_test(tivra_shell_bridge_run_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/bridge_run_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/bridge_test_client.cpp
  LIBS tivra_shell tivra_embedded_assets tivra_offline_db
  TIMEOUT 60)
# end of bridge --------------------------------------------------------------

# A small page of our own for the tests: a table with folders, a script and
# the page, and a page whose script drives the window through the shell.
file(GLOB_RECURSE tivra_shell_fixture_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/site/*)
tivra_asset_table(tivra_shell_fixture_assets FUNCTION fixture_asset_table DIR ${CMAKE_CURRENT_LIST_DIR}/tests/site
  DEPENDS ${tivra_shell_fixture_files} REQUIRE /index.html)

tivra_add_test(tivra_shell_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/assets_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/csp_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/pages_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/shell_commands_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/single_instance_test.cpp
  LIBS tivra_shell tivra_shell_fixture_assets tivra_till_testing)

tivra_add_test(tivra_shell_window_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/window_test.cpp
  LIBS tivra_shell tivra_shell_fixture_assets tivra_till_testing
  LABELS display
  TIMEOUT 60)

tivra_add_test(tivra_shell_print_surface_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/print_surface_test.cpp
  LIBS tivra_shell tivra_test_cupsd
  LABELS display
  TIMEOUT 90)
