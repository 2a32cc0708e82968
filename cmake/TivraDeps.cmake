# System libraries, found once for every target (Debian 12 packages; the setup
# script installs them). The Windows build has its own list.
if(WIN32)
  include(TivraDepsWindows)
  return()
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(spdlog REQUIRED)
find_package(fmt REQUIRED)
find_package(OpenSSL REQUIRED)

# Standalone Asio is header-only. Asio decides whether to allocate its
# coroutine frames with aligned_alloc from a macro of libstdc++'s that is
# defined only once a standard header came first, so the sources that include
# Asio first disagreed with the rest: a frame allocated with operator new was
# given back with free. Saying it once here makes every source agree.
add_library(tivra_asio INTERFACE)
target_compile_definitions(tivra_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED ASIO_HAS_STD_ALIGNED_ALLOC=1)
target_link_libraries(tivra_asio INTERFACE Threads::Threads)

pkg_check_modules(GTK3 IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(SOUP IMPORTED_TARGET libsoup-3.0)
pkg_check_modules(GLIB IMPORTED_TARGET glib-2.0 gio-2.0 gio-unix-2.0)
