# shell/bridge: the browser bridge, the till without its window: the page
# served on loopback with per-window tokens, and its commands and events over
# a WebSocket, on libsoup and the GLib main loop. It needs none of the
# window's libraries (GTK, WebKitGTK).
include(TivraWeb)

tivra_till_module(tivra_shell_bridge
  SOURCES bridge.cpp bridge_access.cpp bridge_info.cpp bridge_ipc.cpp bridge_page.cpp bridge_server.cpp
          bridge_socket.cpp
  LINKS tivra_shell PkgConfig::SOUP PkgConfig::GLIB OpenSSL::Crypto
  TESTS tests/bridge_parts_test.cpp tests/bridge_server_test.cpp tests/bridge_test_client.cpp
  TIMEOUT 60)
tivra_embed_text(tivra_shell_bridge INPUT ${CMAKE_CURRENT_LIST_DIR}/bridge_transport.js
  HEADER shell/bridge/bridge_transport_js.h NAME bridge_transport_js_text NAMESPACE tivra::till::shell)

# The whole run, serving the front end built into the program.
tivra_till_module_test(tivra_shell_bridge_run_tests
  SOURCES tests/bridge_run_test.cpp tests/bridge_test_client.cpp
  LIBS tivra_shell_bridge tivra_embedded_assets tivra_offline_db
  TIMEOUT 60)
