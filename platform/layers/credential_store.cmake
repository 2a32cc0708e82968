# The credential store: the verifiers of the offline PIN. On Windows the
# system's credential manager; on Linux one file per credential in a folder
# only the user may enter.
if(WIN32)
  target_sources(tivra_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../windows/credential_store.cpp
                                        ${CMAKE_CURRENT_LIST_DIR}/../credential_rules.cpp)
  target_link_libraries(tivra_platform PUBLIC advapi32 fmt::fmt)
  tivra_add_test(tivra_credential_store_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/credential_store_test.cpp
    LIBS tivra_platform
    LABELS platform)
  return()
endif()

target_sources(tivra_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../credential_store.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/../credential_rules.cpp)
target_link_libraries(tivra_platform PUBLIC OpenSSL::Crypto)

tivra_add_test(tivra_credential_store_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../tests/credential_store_test.cpp
  LIBS tivra_platform)
