# offline_unlock: the page's commands over the PIN store (the top folder
# pin_store/, which the recovery tool links too), for signing in while the
# server is out of reach.
tivra_till_module(tivra_offline_unlock
  SOURCES commands.cpp
  LINKS tivra_pin_store tivra_till_kernel
  TESTS tests/commands_test.cpp
  TEST_LIBS tivra_offline_db tivra_till_testing)
