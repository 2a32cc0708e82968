# The credential store: the verifiers of the offline PIN, kept as one file
# per credential in a folder only the user may enter.
if(WIN32)  # not built for Windows yet
  return()
endif()
target_sources(tivra_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../credential_store.cpp)
target_link_libraries(tivra_platform PUBLIC OpenSSL::Crypto)

tivra_add_test(tivra_credential_store_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../tests/credential_store_test.cpp
  LIBS tivra_platform)
