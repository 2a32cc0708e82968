# offline_db: the offline database. The schema library (migration list,
# migrator, connection handles) depends on nothing of the till's command
# layer, so the start-up guard and the recovery tool can link it; the commands
# library adds the SQL plug-in that the page calls.
tivra_till_module(tivra_offline_db_schema PART
  SOURCES migrations.cpp migrator.cpp database.cpp
  LINKS tivra_core tivra_sqlite
  PRIVATE_LINKS OpenSSL::Crypto)

tivra_till_module(tivra_offline_db
  SOURCES call_watch.cpp sql_bridge.cpp sql_commands.cpp sql_queue.cpp statement_cache.cpp
  LINKS tivra_offline_db_schema tivra_till_kernel
  TESTS tests/migrations_test.cpp tests/migrator_test.cpp tests/sql_bridge_test.cpp
  TEST_LIBS tivra_till_testing)
