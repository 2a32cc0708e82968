// The browser bridge's HTTP and WebSocket server (libsoup, on the GLib main
// loop): it listens on 127.0.0.1 only, lets through only requests whose one
// Host (and address, when the request names a whole one) is the bridge, whose
// one Origin (when sent) is the bridge's own and that carry a token of this
// start, serves only the embedded assets and the bridge's own script, and
// carries the page's messages on one WebSocket per page, each message capped
// whole. Every method is called on the main loop's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "glib_owned/g_owned.h"
#include "shell/assets.h"
#include "shell/bridge/bridge_access.h"

typedef struct _SoupServer SoupServer;
typedef struct _SoupServerMessage SoupServerMessage;
typedef struct _SoupWebsocketConnection SoupWebsocketConnection;
typedef struct _GHashTable GHashTable;

namespace tivra::till::shell {

// What one message of a page may hold, all its frames together: far above
// the largest real one (a sale snapshot or a batch of 200 catalogue rows is a
// few megabytes), small enough that a page cannot make the till hold
// gigabytes for it.
inline constexpr std::uint64_t bridge_max_message_bytes = 16 * 1024 * 1024;
// Connections the kernel keeps waiting for the bridge to accept them: a burst
// of a few thousand (tabs reconnecting at once, a test) waits instead of
// being dropped; the kernel caps it at its own limit (net.core.somaxconn).
inline constexpr int bridge_listen_backlog = 4096;

struct BridgeServerConfig {
  std::uint16_t port = 0;  // 0: a free one
  std::uint64_t max_message_bytes = bridge_max_message_bytes;
  const AssetTable* assets = nullptr;
  std::string script;                   // served at /__tivra/bridge.js
  std::string content_security_policy;  // sent with every asset; empty: none
};

class BridgeServer {
 public:
  using ConnectionId = std::uint64_t;
  struct Handlers {
    std::function<void(ConnectionId, const std::string& label)> opened;
    std::function<void(ConnectionId, const std::string& label, std::string text)> message;
    std::function<void(ConnectionId)> closed;
  };

  static Result<std::unique_ptr<BridgeServer>> start(BridgeServerConfig config, BridgeTokens tokens, Handlers handlers);
  ~BridgeServer();
  BridgeServer(const BridgeServer&) = delete;
  BridgeServer& operator=(const BridgeServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string origin() const;
  const BridgeTokens& tokens() const { return tokens_; }

  // Sends one text message; false when the connection is gone.
  bool send(ConnectionId id, std::string_view text);
  std::vector<ConnectionId> connections_of(std::string_view label) const;

 private:
  struct Connection {
    glib::Owned<SoupWebsocketConnection> socket;
    std::string label;
  };
  enum class Refusal { none, malformed, unauthorized, forbidden };

  BridgeServer(BridgeServerConfig config, BridgeTokens tokens, Handlers handlers);
  Result<void> listen();

  static void on_early(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, void* self);
  static void on_request(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, void* self);
  static void on_socket_request(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, void* self);
  void opened(SoupServerMessage* msg, SoupWebsocketConnection* socket);
  static void on_socket_message(SoupWebsocketConnection* socket, int type, void* bytes, void* self);
  static void on_socket_closed(SoupWebsocketConnection* socket, void* self);

  Refusal check_access(SoupServerMessage* msg) const;
  // The request's token: from the address when given, else from the cookie.
  std::string request_token(SoupServerMessage* msg) const;
  void serve(SoupServerMessage* msg, std::string_view path);
  void forget(SoupWebsocketConnection* socket);

  BridgeServerConfig config_;
  BridgeTokens tokens_;
  Handlers handlers_;
  glib::Owned<SoupServer> server_;
  std::uint16_t port_ = 0;
  ConnectionId next_id_ = 1;
  std::map<ConnectionId, Connection> connections_;
};

}  // namespace tivra::till::shell
