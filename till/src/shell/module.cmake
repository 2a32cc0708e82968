# shell: the desktop shell's part that the window and the browser bridge
# share, all on the GLib main loop: the page registry and the shell's plug-in
# commands, the page's shell object, the single-instance hand-off, and the
# embedded asset table with the content-security policy that both serve the
# page with. The window (shell/window) and the bridge (shell/bridge) are
# modules of their own; shell::run, which chooses between them, is the
# till's assembly's (till/src/app/shell_run.cpp).
include(TivraWeb)

# The asset table's lookup and the page policy, free of GTK.
tivra_till_module(tivra_shell_assets PART
  SOURCES assets.cpp csp.cpp demo_printer.cpp
  LINKS tivra_core OpenSSL::Crypto)

tivra_till_module(tivra_shell
  SOURCES pages.cpp shell_commands.cpp shell_global.cpp single_instance.cpp
  LINKS tivra_shell_assets tivra_till_kernel tivra_platform tivra_glib_owned PkgConfig::GLIB)
tivra_embed_text(tivra_shell INPUT ${CMAKE_CURRENT_LIST_DIR}/shell_global.js
  HEADER shell/shell_global_js.h NAME shell_global_js NAMESPACE tivra::till::shell)

# The front end built into the program.
tivra_web_dist(tivra_web_dist_dir tivra_web_dist_depends)
tivra_asset_table(tivra_embedded_assets FUNCTION embedded_asset_table DIR ${tivra_web_dist_dir}
  DEPENDS ${tivra_web_dist_depends} REQUIRE /index.html)
target_link_libraries(tivra_till_app PUBLIC tivra_embedded_assets)

# A small page of our own for the tests: a table with folders, a script and
# the page, and a page whose script drives the window through the shell.
file(GLOB_RECURSE tivra_shell_fixture_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/site/*)
tivra_asset_table(tivra_shell_fixture_assets FUNCTION fixture_asset_table DIR ${CMAKE_CURRENT_LIST_DIR}/tests/site
  DEPENDS ${tivra_shell_fixture_files} REQUIRE /index.html)

tivra_till_module_test(tivra_shell_tests
  SOURCES tests/assets_test.cpp tests/csp_test.cpp tests/demo_printer_test.cpp tests/pages_test.cpp tests/shell_commands_test.cpp
          tests/single_instance_test.cpp
  LIBS tivra_shell tivra_shell_fixture_assets tivra_till_testing)
