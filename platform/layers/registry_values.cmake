# The registry-value store of our own (one file per key under the user's
# config folder), standing in for the per-user registry.
if(WIN32)  # not built for Windows yet
  return()
endif()
target_sources(tivra_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../registry_values.cpp)

tivra_add_test(tivra_registry_values_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../tests/registry_values_test.cpp
  LIBS tivra_platform
  LABELS platform)
