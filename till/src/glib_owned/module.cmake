# glib_owned: Owned<T>, the one owner of a GLib reference, for every module
# that calls GLib, GIO or a library built on them (the shell, the Bluetooth
# LE layer). Only a header.
add_library(tivra_glib_owned INTERFACE)
target_include_directories(tivra_glib_owned INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/till/src)
target_link_libraries(tivra_glib_owned INTERFACE PkgConfig::GLIB)

tivra_till_module_test(tivra_glib_owned_tests
  SOURCES tests/g_owned_test.cpp
  LIBS tivra_glib_owned)
