# tivra_till_module(<library>
#   SOURCES <files...>
#   [LINKS <targets...>] [PRIVATE_LINKS <targets...>]
#   [PART]
#   [TESTS <files...> [TEST_NAME <name>] [TEST_LIBS <targets...>] [LABELS <labels...>] [TIMEOUT <seconds>]])
#
# One library of a till module, from its module.cmake: its sources (relative
# to the module's folder), the include roots every module shares, what it
# links (LINKS are public: the library's headers need them), and, unless it
# is a PART that another library of the module builds on, its place in
# `tivra_till_app`. TESTS are the sources of its test program
# (`<library>_tests` unless TEST_NAME says otherwise), linked with the
# library and TEST_LIBS.
#
# tivra_till_module_test(<name> SOURCES <files...> [LIBS ...] [LABELS ...] [TIMEOUT ...])
# A further test program of the module, its sources relative to the folder.

function(tivra_module_paths out)
  set(paths "")
  foreach(file ${ARGN})
    if(IS_ABSOLUTE ${file})
      list(APPEND paths ${file})
    else()
      list(APPEND paths ${CMAKE_CURRENT_LIST_DIR}/${file})
    endif()
  endforeach()
  set(${out} ${paths} PARENT_SCOPE)
endfunction()

function(tivra_till_module library)
  cmake_parse_arguments(M "PART" "TEST_NAME;TIMEOUT" "SOURCES;LINKS;PRIVATE_LINKS;TESTS;TEST_LIBS;LABELS" ${ARGN})
  if(M_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tivra_till_module(${library}): unknown arguments ${M_UNPARSED_ARGUMENTS}")
  endif()
  tivra_module_paths(sources ${M_SOURCES})
  add_library(${library} STATIC ${sources})
  target_include_directories(${library} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/till/src)
  target_link_libraries(${library} PUBLIC ${M_LINKS} PRIVATE ${M_PRIVATE_LINKS})
  if(NOT M_PART)
    target_link_libraries(tivra_till_app PUBLIC ${library})
  endif()
  if(M_TESTS)
    if(NOT M_TEST_NAME)
      set(M_TEST_NAME ${library}_tests)
    endif()
    set(timeout "")
    if(M_TIMEOUT)
      set(timeout TIMEOUT ${M_TIMEOUT})
    endif()
    tivra_till_module_test(${M_TEST_NAME} SOURCES ${M_TESTS} LIBS ${library} ${M_TEST_LIBS} LABELS ${M_LABELS} ${timeout})
  endif()
endfunction()

function(tivra_till_module_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  tivra_module_paths(sources ${T_SOURCES})
  set(timeout "")
  if(T_TIMEOUT)
    set(timeout TIMEOUT ${T_TIMEOUT})
  endif()
  tivra_add_test(${name} SOURCES ${sources} LIBS ${T_LIBS} LABELS ${T_LABELS} ${timeout})
endfunction()
