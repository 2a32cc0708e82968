# shell/window: the till's window on WebKitGTK and GTK: the web view with its
# schemes and page messages, further windows, the hidden print surfaces of
# HTML documents, and the window branch of shell::run.
tivra_till_module(tivra_shell_window
  SOURCES web_window.cpp print_surface.cpp window_shell.cpp
  LINKS tivra_shell tivra_printing_document_html Cups::Cups PkgConfig::WEBKIT PkgConfig::GTK3 PkgConfig::SOUP
        PkgConfig::GLIB
  TESTS tests/window_test.cpp
  TEST_LIBS tivra_shell_fixture_assets tivra_till_testing
  LABELS display
  TIMEOUT 60)

tivra_till_module_test(tivra_shell_print_surface_tests
  SOURCES tests/print_surface_test.cpp
  LIBS tivra_shell_window tivra_test_cupsd
  LABELS display
  TIMEOUT 90)
