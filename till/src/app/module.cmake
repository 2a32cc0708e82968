# app: the till's assembly, which nothing includes: the start-up from the
# process start to the shell's event loop (run.cpp, and shell_run.cpp, which
# chooses between the window and the browser bridge), where the subsystems
# join it (subsystems.cpp: their states and the command table, and
# safe_update_start_up.cpp: the safe update's start-up guard joined to the
# start), the menu events, the display size, and the program's entry. Every module library
# that tivra_till_module adds is linked into `tivra_till_app`.
add_library(tivra_till_app STATIC
  ${CMAKE_CURRENT_LIST_DIR}/subsystems.cpp ${CMAKE_CURRENT_LIST_DIR}/run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_run.cpp ${CMAKE_CURRENT_LIST_DIR}/menu_events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_size.cpp ${CMAKE_CURRENT_LIST_DIR}/safe_update_start_up.cpp)
target_include_directories(tivra_till_app PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/till/src)

add_executable(tivra ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(tivra PRIVATE tivra_till_app)
install(TARGETS tivra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

tivra_till_module_test(tivra_till_app_tests
  SOURCES tests/display_size_test.cpp
  LIBS tivra_till_app tivra_till_testing)
