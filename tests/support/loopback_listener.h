// A listening TCP socket on 127.0.0.1 at a port the system picks, for the
// stand-in peers of tests (printers, update servers).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

#include "platform/unique_fd.h"

namespace tivra::testing {

struct LoopbackListener {
  platform::UniqueFd fd;
  std::uint16_t port = 0;
};

// An invalid fd when the socket could not be made, bound or listened on.
inline LoopbackListener listen_on_loopback(int backlog) {
  LoopbackListener listener{platform::UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))};
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (!listener.fd || ::bind(listener.fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(listener.fd.get(), backlog) != 0 ||
      ::getsockname(listener.fd.get(), reinterpret_cast<sockaddr*>(&a), &len) != 0)
    return {};
  listener.port = ntohs(a.sin_port);
  return listener;
}

}  // namespace tivra::testing
