# Registry values: on Windows the registry itself; on Linux the store of our
# own (one file per key under the user's config folder) that stands in for
# the per-user registry.
if(WIN32)
  target_sources(tivra_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../windows/registry_values.cpp
                                        ${CMAKE_CURRENT_LIST_DIR}/../registry_text.cpp)
  target_link_libraries(tivra_platform PUBLIC advapi32)
  tivra_add_test(tivra_registry_values_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/registry_values_test.cpp
    LIBS tivra_platform
    LABELS platform)
  return()
endif()

target_sources(tivra_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../registry_values.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/../registry_text.cpp)

tivra_add_test(tivra_registry_values_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../tests/registry_values_test.cpp
  LIBS tivra_platform
  LABELS platform)
