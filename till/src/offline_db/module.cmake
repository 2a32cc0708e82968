# offline_db: the offline database. The schema library (migration list,
# migrator, connection handles) depends on nothing of the till's command
# layer, so the start-up guard and the recovery tool can link it; the commands
# library adds the SQL plug-in that the page calls.
add_library(tivra_offline_db_schema STATIC
  ${CMAKE_CURRENT_LIST_DIR}/migrations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/migrator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/database.cpp)
target_include_directories(tivra_offline_db_schema PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/till/src)
target_link_libraries(tivra_offline_db_schema PUBLIC tivra_core tivra_sqlite PRIVATE OpenSSL::Crypto)

add_library(tivra_offline_db STATIC
  ${CMAKE_CURRENT_LIST_DIR}/call_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_bridge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sql_commands.cpp)
target_link_libraries(tivra_offline_db PUBLIC tivra_offline_db_schema tivra_till_lib)
target_link_libraries(tivra_till PUBLIC tivra_offline_db)

tivra_add_test(tivra_offline_db_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/migrations_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/migrator_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/sql_bridge_test.cpp
  LIBS tivra_offline_db tivra_till_testing)
