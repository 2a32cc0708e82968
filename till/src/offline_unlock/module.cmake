# offline_unlock: PIN verifiers in the credential store, for signing in while
# the server is out of reach.
#
# `tivra_pin_store` is the store itself (record, credential accounts, keys,
# checking with lockout); it knows nothing of the command layer, so the
# recovery tool links it with tivra_platform alone. `tivra_offline_unlock`
# adds the page's commands.
add_library(tivra_pin_store STATIC
  ${CMAKE_CURRENT_LIST_DIR}/record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/base64.cpp
  ${CMAKE_CURRENT_LIST_DIR}/credential_account.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pin_key.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store.cpp)
target_include_directories(tivra_pin_store PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/till/src)
target_link_libraries(tivra_pin_store PUBLIC tivra_platform tivra_core OpenSSL::Crypto)

add_library(tivra_offline_unlock STATIC ${CMAKE_CURRENT_LIST_DIR}/commands.cpp)
target_link_libraries(tivra_offline_unlock PUBLIC tivra_pin_store tivra_till_lib)
target_link_libraries(tivra_till PUBLIC tivra_offline_unlock)

tivra_add_test(tivra_pin_store_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/record_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/pin_key_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/store_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/credential_account_test.cpp
  LIBS tivra_pin_store)

tivra_add_test(tivra_offline_unlock_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/commands_test.cpp
  LIBS tivra_offline_unlock tivra_offline_db tivra_till_testing)
