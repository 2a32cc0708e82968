#include "shell/bridge/bridge_server.h"

#include <libsoup/soup.h>

#include <fmt/format.h>

#include "core/log.h"
#include "glib_owned/g_owned.h"
#include "shell/bridge/bridge_page.h"
#include "shell/bridge/bridge_socket.h"

namespace tivra::till::shell {

namespace {

constexpr const char* target = "tivra_pos_lib::shell::bridge";

std::string_view header(SoupServerMessage* msg, const char* name) {
  const char* value = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), name);
  return value ? std::string_view(value) : std::string_view();
}

// How often the request carries the header `name`. libsoup answers the last
// of several, so a second Host or Origin could hide behind the one checked.
int header_count(SoupServerMessage* msg, const char* name) {
  struct Count {
    const char* name;
    int n = 0;
  } count{name};
  soup_message_headers_foreach(
      soup_server_message_get_request_headers(msg),
      [](const char* found, const char*, gpointer data) {
        auto* c = static_cast<Count*>(data);
        if (g_ascii_strcasecmp(found, c->name) == 0) ++c->n;
      },
      &count);
  return count.n;
}

// The authority the request is addressed to: from the request line when it
// names a whole address (absolute form), else from its Host.
std::string target_authority(SoupServerMessage* msg) {
  GUri* uri = soup_server_message_get_uri(msg);
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  if (scheme == nullptr || g_ascii_strcasecmp(scheme, "http") != 0 || host == nullptr) return {};
  return fmt::format("{}:{}", host, g_uri_get_port(uri));
}

void answer_text(SoupServerMessage* msg, guint status, std::string_view text) {
  soup_server_message_set_status(msg, status, nullptr);
  soup_server_message_set_response(msg, "text/plain; charset=utf-8", SOUP_MEMORY_COPY, text.data(), text.size());
}

void add_header(SoupServerMessage* msg, const char* name, const std::string& value) {
  soup_message_headers_append(soup_server_message_get_response_headers(msg), name, value.c_str());
}

// Route paths of the page fall back to the page itself; a name that looks
// like a file, or anything that is not a plain path, must be in the table.
bool may_fall_back(std::string_view path) {
  if (path.find("..") != std::string_view::npos || path.find("//") != std::string_view::npos ||
      path.find('\\') != std::string_view::npos || path.find('%') != std::string_view::npos)
    return false;
  if (path.starts_with("/assets/") || path.starts_with("/__tivra/")) return false;
  const auto last = path.rfind('/');
  return path.substr(last == std::string_view::npos ? 0 : last).find('.') == std::string_view::npos;
}

// A socket on 127.0.0.1 (never on all addresses) listening with the bridge's
// backlog; libsoup's own listen keeps GLib's backlog of 10.
glib::Owned<GSocket> listening_socket(std::uint16_t port, GError** failure) {
  glib::Owned<GSocket> socket(g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, failure));
  if (!socket) return {};
  const glib::Owned<GInetAddress> loopback(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
  const glib::Owned<GSocketAddress> address(g_inet_socket_address_new(loopback.get(), port));
  g_socket_set_listen_backlog(socket.get(), bridge_listen_backlog);
  if (!g_socket_bind(socket.get(), address.get(), TRUE, failure) || !g_socket_listen(socket.get(), failure)) return {};
  return socket;
}

}  // namespace

BridgeServer::BridgeServer(BridgeServerConfig config, BridgeTokens tokens, Handlers handlers)
    : config_(std::move(config)), tokens_(std::move(tokens)), handlers_(std::move(handlers)) {}

Result<std::unique_ptr<BridgeServer>> BridgeServer::start(BridgeServerConfig config, BridgeTokens tokens,
                                                          Handlers handlers) {
  if (config.assets == nullptr) return error("the bridge has no asset table to serve");
  std::unique_ptr<BridgeServer> server(new BridgeServer(std::move(config), std::move(tokens), std::move(handlers)));
  if (auto listening = server->listen(); !listening) return std::move(listening).take_error();
  return server;
}

Result<void> BridgeServer::listen() {
  server_.reset(soup_server_new("server-header", "tivra", nullptr));
  // The early handler runs once the headers are in, before anything is
  // answered; it refuses what may not reach the page or its socket. Handlers
  // are matched by path, so the socket's path needs its own early handler.
  soup_server_add_early_handler(server_.get(), nullptr, &BridgeServer::on_early, this, nullptr);
  soup_server_add_early_handler(server_.get(), std::string(bridge_socket_path).c_str(), &BridgeServer::on_early, this,
                                nullptr);
  soup_server_add_handler(server_.get(), nullptr, &BridgeServer::on_request, this, nullptr);
  // The socket's handshake is answered here, not by libsoup's WebSocket
  // handler, so that its messages are capped whole (shell/bridge_socket.h).
  // The Origin is checked by the early handler against the request's own
  // Host, which may be either spelling of the loopback address.
  soup_server_add_handler(server_.get(), std::string(bridge_socket_path).c_str(), &BridgeServer::on_socket_request,
                          this, nullptr);

  glib::Owned<GError> failure;
  const glib::Owned<GSocket> socket = listening_socket(config_.port, failure.out());
  if (!socket ||
      !soup_server_listen_socket(server_.get(), socket.get(), static_cast<SoupServerListenOptions>(0), failure.out()))
    return error(fmt::format("the browser bridge could not listen on 127.0.0.1:{}: {}", config_.port,
                             failure ? failure->message : "unknown error"));
  GSList* uris = soup_server_get_uris(server_.get());
  if (uris != nullptr) port_ = static_cast<std::uint16_t>(g_uri_get_port(static_cast<GUri*>(uris->data)));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  if (port_ == 0) return error("the browser bridge is listening but could not tell its port");
  return {};
}

BridgeServer::~BridgeServer() {
  for (auto& [id, connection] : connections_) {
    g_signal_handlers_disconnect_by_data(connection.socket.get(), this);
    if (soup_websocket_connection_get_state(connection.socket.get()) == SOUP_WEBSOCKET_STATE_OPEN)
      soup_websocket_connection_close(connection.socket.get(), SOUP_WEBSOCKET_CLOSE_GOING_AWAY, nullptr);
  }
  connections_.clear();
  if (server_) soup_server_disconnect(server_.get());
}

std::string BridgeServer::origin() const { return fmt::format("http://127.0.0.1:{}", port_); }

std::string BridgeServer::request_token(SoupServerMessage* msg) const {
  GUri* uri = soup_server_message_get_uri(msg);
  if (const char* query = g_uri_get_query(uri))
    if (auto token = query_value(query, "token")) return *token;
  if (auto token = cookie_value(header(msg, "Cookie"), bridge_cookie_name)) return *token;
  return {};
}

BridgeServer::Refusal BridgeServer::check_access(SoupServerMessage* msg) const {
  if (header_count(msg, "Host") != 1 || header_count(msg, "Origin") > 1) return Refusal::malformed;
  const std::string_view host = header(msg, "Host");
  if (!host_is_bridge(host, port_) || !host_is_bridge(target_authority(msg), port_)) return Refusal::forbidden;
  if (header_count(msg, "Origin") == 1 && !origin_is_bridge(header(msg, "Origin"), host, port_))
    return Refusal::forbidden;
  const std::string token = request_token(msg);
  if (token.empty()) return Refusal::unauthorized;
  if (!tokens_.label_of(token)) return Refusal::forbidden;
  return Refusal::none;
}

void BridgeServer::on_early(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, void* self) {
  auto* bridge = static_cast<BridgeServer*>(self);
  switch (bridge->check_access(msg)) {
    case Refusal::none:
      return;
    case Refusal::malformed:
      log::warn(target, fmt::format("refused a request for {} with more than one Host or Origin", path ? path : "?"));
      answer_text(msg, SOUP_STATUS_BAD_REQUEST, "Bad request.\n");
      return;
    case Refusal::unauthorized:
      log::warn(target, fmt::format("refused a request for {} without a token", path ? path : "?"));
      answer_text(msg, SOUP_STATUS_UNAUTHORIZED, "This page needs the address with its token.\n");
      return;
    case Refusal::forbidden:
      log::warn(target, fmt::format("refused a request for {}: foreign host, origin or token", path ? path : "?"));
      answer_text(msg, SOUP_STATUS_FORBIDDEN, "Forbidden.\n");
      return;
  }
}

void BridgeServer::on_request(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, void* self) {
  auto* bridge = static_cast<BridgeServer*>(self);
  // The early handler has already answered a refused request.
  if (soup_server_message_get_status(msg) != 0) return;
  if (bridge->check_access(msg) != Refusal::none) {
    answer_text(msg, SOUP_STATUS_FORBIDDEN, "Forbidden.\n");
    return;
  }
  const std::string_view method = soup_server_message_get_method(msg);
  if (method != "GET" && method != "HEAD") {
    answer_text(msg, SOUP_STATUS_METHOD_NOT_ALLOWED, "Only pages and their files are served here.\n");
    return;
  }
  bridge->serve(msg, path ? path : "/");
}

void BridgeServer::serve(SoupServerMessage* msg, std::string_view path) {
  const std::string token = request_token(msg);
  const std::string label = tokens_.label_of(token).value_or("");
  // A page opened with its token keeps it as a cookie for the files it loads.
  if (auto query = g_uri_get_query(soup_server_message_get_uri(msg)); query && query_value(query, "token"))
    add_header(msg, "Set-Cookie", token_cookie(token));
  add_header(msg, "X-Content-Type-Options", "nosniff");
  add_header(msg, "Referrer-Policy", "no-referrer");

  if (path == bridge_script_path) {
    add_header(msg, "Cache-Control", "no-store");
    soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
    soup_server_message_set_response(msg, "text/javascript; charset=utf-8", SOUP_MEMORY_COPY, config_.script.data(),
                                     config_.script.size());
    return;
  }
  const AssetEntry* entry = config_.assets->find(path);
  if (entry == nullptr && may_fall_back(path)) entry = config_.assets->serve(path);
  // The page's build names every file under /assets/ by its content's hash:
  // the browser keeps those for good, so a reload takes the page's code from
  // its own cache instead of asking this till again for each of its hundred
  // files, which on a busy till took seconds. The page itself, with the
  // bridge's script in it, is asked for each time.
  const bool immutable = entry != nullptr && entry->path.starts_with("/assets/");
  add_header(msg, "Cache-Control", immutable ? "private, max-age=31536000, immutable" : "no-store");
  if (entry == nullptr) {
    answer_text(msg, SOUP_STATUS_NOT_FOUND, "Not found.\n");
    return;
  }
  if (!config_.content_security_policy.empty())
    add_header(msg, "Content-Security-Policy", config_.content_security_policy);
  soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
  if (entry->path == "/index.html") {
    const std::string page = inject_bridge_script(entry->bytes, label);
    soup_server_message_set_response(msg, std::string(entry->content_type).c_str(), SOUP_MEMORY_COPY, page.data(),
                                     page.size());
    return;
  }
  soup_server_message_set_response(msg, std::string(entry->content_type).c_str(), SOUP_MEMORY_STATIC,
                                   entry->bytes.data(), entry->bytes.size());
}

void BridgeServer::on_socket_request(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, void* self) {
  auto* bridge = static_cast<BridgeServer*>(self);
  // The early handler has already answered a refused request.
  if (soup_server_message_get_status(msg) != 0) return;
  if (bridge->check_access(msg) != Refusal::none) {
    answer_text(msg, SOUP_STATUS_FORBIDDEN, "Forbidden.\n");
    return;
  }
  // The server outlives every handshake it answers: it disconnects before it goes.
  accept_capped_socket(
      msg, bridge->config_.max_message_bytes,
      [bridge](SoupServerMessage* opening, SoupWebsocketConnection* socket) { bridge->opened(opening, socket); });
}

void BridgeServer::opened(SoupServerMessage* msg, SoupWebsocketConnection* socket) {
  auto label = tokens_.label_of(request_token(msg));
  if (!label) {  // cannot happen past the early handler; refuse all the same
    soup_websocket_connection_close(socket, SOUP_WEBSOCKET_CLOSE_POLICY_VIOLATION, nullptr);
    return;
  }
  // The whole message is capped by the socket's stream; a frame is never
  // more than its message.
  soup_websocket_connection_set_max_incoming_payload_size(socket, 0);
  const ConnectionId id = next_id_++;
  connections_[id] =
      Connection{glib::Owned<SoupWebsocketConnection>(SOUP_WEBSOCKET_CONNECTION(g_object_ref(socket))), *label};
  g_signal_connect(socket, "message", G_CALLBACK(&BridgeServer::on_socket_message), this);
  g_signal_connect(socket, "closed", G_CALLBACK(&BridgeServer::on_socket_closed), this);
  if (handlers_.opened) handlers_.opened(id, *label);
}

void BridgeServer::on_socket_message(SoupWebsocketConnection* socket, int type, void* bytes, void* self) {
  auto* bridge = static_cast<BridgeServer*>(self);
  if (type != SOUP_WEBSOCKET_DATA_TEXT) return;  // the page sends only JSON text
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(static_cast<GBytes*>(bytes), &size));
  for (auto& [id, connection] : bridge->connections_) {
    if (connection.socket.get() != socket) continue;
    if (bridge->handlers_.message) bridge->handlers_.message(id, connection.label, std::string(data, size));
    return;
  }
}

void BridgeServer::on_socket_closed(SoupWebsocketConnection* socket, void* self) {
  static_cast<BridgeServer*>(self)->forget(socket);
}

void BridgeServer::forget(SoupWebsocketConnection* socket) {
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    if (it->second.socket.get() != socket) continue;
    const ConnectionId id = it->first;
    g_signal_handlers_disconnect_by_data(socket, this);
    connections_.erase(it);  // gives back the bridge's reference
    if (handlers_.closed) handlers_.closed(id);
    return;
  }
}

bool BridgeServer::send(ConnectionId id, std::string_view text) {
  auto it = connections_.find(id);
  if (it == connections_.end()) return false;
  if (soup_websocket_connection_get_state(it->second.socket.get()) != SOUP_WEBSOCKET_STATE_OPEN) return false;
  // The socket copies the text into its frame before it returns, so a large
  // answer is not copied once more to end it with a zero.
  const glib::Owned<GBytes> bytes(g_bytes_new_static(text.data(), text.size()));
  soup_websocket_connection_send_message(it->second.socket.get(), SOUP_WEBSOCKET_DATA_TEXT, bytes.get());
  return true;
}

std::vector<BridgeServer::ConnectionId> BridgeServer::connections_of(std::string_view label) const {
  std::vector<ConnectionId> ids;
  for (const auto& [id, connection] : connections_)
    if (connection.label == label) ids.push_back(id);
  return ids;
}

}  // namespace tivra::till::shell
