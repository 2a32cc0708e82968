// The WebSocket of a bridge page, opened here rather than by libsoup's own
// WebSocket handler: libsoup caps each frame of a message, but a message that
// arrives in fragments is assembled at any size, and its server offers the
// permessage-deflate extension, which inflates without any cap. So the socket
// is opened without extensions, over a stream that counts the bytes a page
// sends after its last whole message; once a message outgrows the cap, the
// socket is closed with "message too big" (1009) and a reason that says so.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

typedef struct _SoupServerMessage SoupServerMessage;
typedef struct _SoupWebsocketConnection SoupWebsocketConnection;

namespace tivra::till::shell {

// The reason sent with 1009.
std::string message_too_big_reason(std::uint64_t max_message_bytes);

// Answers the WebSocket handshake in `msg` (a GET of the socket path that
// passed the bridge's checks) and, once the 101 answer is written, hands the
// open socket to `opened`, which takes a reference of its own to keep it.
// False when the request is no valid handshake: `msg` then carries the
// refusal's status.
bool accept_capped_socket(SoupServerMessage* msg, std::uint64_t max_message_bytes,
                          std::function<void(SoupServerMessage*, SoupWebsocketConnection*)> opened);

}  // namespace tivra::till::shell
