# offline_unlock: PIN verifiers in the credential store, for signing in while
# the server is out of reach.
#
# `tivra_pin_store` is the store itself (record, credential accounts, keys,
# checking with lockout); it knows nothing of the command layer, so the
# recovery tool links it with tivra_platform alone. `tivra_offline_unlock`
# adds the page's commands.
tivra_till_module(tivra_pin_store PART
  SOURCES record.cpp base64.cpp credential_account.cpp pin_key.cpp store.cpp
  LINKS tivra_platform tivra_core OpenSSL::Crypto
  TESTS tests/record_test.cpp tests/pin_key_test.cpp tests/store_test.cpp tests/credential_account_test.cpp)

tivra_till_module(tivra_offline_unlock
  SOURCES commands.cpp
  LINKS tivra_pin_store tivra_till_lib
  TESTS tests/commands_test.cpp
  TEST_LIBS tivra_offline_db tivra_till_testing)
