# tivra_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [USER_VALUES <what>])
# A GoogleTest program whose cases each become one ctest test. USER_VALUES:
# its cases write registry values or credentials of the product's own names,
# which on Windows are one per user (one per Wine prefix under test), not one
# per test's folder as on Linux; the cases that share <what> take turns.
if(TIVRA_BUILD_TESTS)
  enable_testing()
  if(NOT WIN32)  # the Windows build compiles its own (cmake/TivraDepsWindows.cmake)
    find_package(GTest REQUIRED)
  endif()
  include(GoogleTest)
endif()

function(tivra_add_test name)
  if(NOT TIVRA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "TIMEOUT;USER_VALUES" "SOURCES;LIBS;LABELS" ${ARGN})
  # Work in progress in a shared tree: a developer's build may skip a test
  # whose sources are not written yet. Never set in CI.
  if(TIVRA_SKIP_UNWRITTEN_TESTS)
    foreach(src ${T_SOURCES})
      if(NOT EXISTS ${src})
        message(WARNING "${name}: ${src} is not there yet; test skipped")
        return()
      endif()
    endforeach()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # A cross build lists a program's cases when ctest starts (under the
  # emulator, Wine), so building it needs no Wine.
  if(CMAKE_CROSSCOMPILING)
    set(discovery_mode PRE_TEST)
  else()
    set(discovery_mode POST_BUILD)
  endif()
  set(shared_state)
  if(WIN32 AND T_USER_VALUES)
    set(shared_state RESOURCE_LOCK ${T_USER_VALUES})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE ${discovery_mode}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}" ${shared_state}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
