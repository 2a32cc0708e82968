# The libraries of the Windows build (cmake/toolchains/x86_64-w64-mingw32.cmake).
# Debian has mingw builds of zlib only, so the rest comes from sources Debian
# already installs for the Linux build: {fmt}, spdlog and nlohmann-json used
# header-only from their Debian headers, GoogleTest compiled from Debian's
# googletest sources with the cross compiler. Hashing goes through the
# system's CNG (platform/windows/crypto.cpp) instead of OpenSSL.
find_package(Threads REQUIRED)

# Only the three libraries' own folders are put on the include path: the
# rest of /usr/include holds the Linux C library's headers, which must never
# shadow the cross compiler's.
set(tivra_windows_headers ${CMAKE_BINARY_DIR}/windows-headers)
file(MAKE_DIRECTORY ${tivra_windows_headers})
foreach(lib nlohmann fmt spdlog)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "/usr/include/${lib} is missing: run scripts/setup.sh")
  endif()
  file(CREATE_LINK /usr/include/${lib} ${tivra_windows_headers}/${lib} SYMBOLIC)
endforeach()

add_library(tivra_windows_header_libs INTERFACE)
target_include_directories(tivra_windows_header_libs SYSTEM INTERFACE ${tivra_windows_headers})

add_library(fmt::fmt INTERFACE IMPORTED)
target_link_libraries(fmt::fmt INTERFACE tivra_windows_header_libs)
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)
add_library(spdlog::spdlog INTERFACE IMPORTED)
# Debian's spdlog is configured for an external {fmt} (its tweakme.h).
target_link_libraries(spdlog::spdlog INTERFACE fmt::fmt)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_link_libraries(nlohmann_json::nlohmann_json INTERFACE tivra_windows_header_libs)

if(TIVRA_BUILD_TESTS)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # Its own CMake names the targets GTest::gtest, GTest::gmock and so on.
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
