// A stand-in for the release host in tests: an HTTP/1.1 server on a free
// loopback port that answers each path as the test scripted it, including
// the ways a real one goes wrong: stopping mid-body, falling silent, sending
// more than it announced. A gate lets the test release each piece of a body
// only after the till has reported the one before, so the progress the till
// sees does not depend on how the socket groups the bytes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/unique_fd.h"
#include "tests/support/loopback_listener.h"

namespace tivra::safe_update::testing {

class UpdateServer {
 public:
  struct Route {
    int status = 200;
    std::string reason = "OK";
    std::string body;
    std::string extra_headers;  // whole lines, each ending in "\r\n"
    bool send_length = true;    // "Content-Length: <announced or body size>"
    std::optional<std::size_t> announced;
    bool chunked = false;   // Transfer-Encoding: chunked (with the length header too, when asked)
    std::size_t piece = 0;  // send the body in pieces of this size (0: whole)
    // Called before each piece after the first with the bytes sent so far;
    // returns when the next piece may go.
    std::function<void(std::size_t sent)> gate;
    std::optional<std::size_t> stop_after;  // close after this many body bytes
    bool fall_silent = false;               // ...or keep the connection open and send nothing more
  };

  UpdateServer() {
    auto listener = tivra::testing::listen_on_loopback(16);
    fd_ = std::move(listener.fd);
    port_ = listener.port;
    acceptor_ = std::thread([this] { accept_loop(); });
  }
  ~UpdateServer() {
    stop_ = true;
    acceptor_.join();
    std::vector<std::thread> connections;
    {
      std::lock_guard lock(mutex_);
      connections.swap(connections_);
    }
    for (auto& t : connections) t.join();
  }
  UpdateServer(const UpdateServer&) = delete;
  UpdateServer& operator=(const UpdateServer&) = delete;

  void route(const std::string& path, Route r) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(r);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // Each request's whole head: its request line and header lines.
  std::vector<std::string> request_heads() const {
    std::lock_guard lock(mutex_);
    return heads_;
  }

 private:
  void accept_loop() {
    while (!stop_) {
      pollfd p{fd_.get(), POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int c = ::accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      int one = 1;
      ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      std::lock_guard lock(mutex_);
      connections_.emplace_back([this, c] {
        serve(c);
        ::close(c);
      });
    }
  }

  bool send_all(int c, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::send(c, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  // The request line's path, once the whole head has arrived.
  std::optional<std::string> read_request(int c) {
    std::string head;
    char buf[2048];
    while (head.find("\r\n\r\n") == std::string::npos && !stop_) {
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) return std::nullopt;
      head.append(buf, static_cast<std::size_t>(n));
    }
    const auto first = head.find(' ');
    const auto second = head.find(' ', first + 1);
    if (first == std::string::npos || second == std::string::npos) return std::nullopt;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(head.substr(0, head.find("\r\n")));
      heads_.push_back(head.substr(0, head.find("\r\n\r\n")));
    }
    return head.substr(first + 1, second - first - 1);
  }

  void serve(int c) {
    const auto path = read_request(c);
    if (!path) return;
    Route r{.status = 404, .reason = "Not Found", .body = "no such file"};
    {
      std::lock_guard lock(mutex_);
      if (auto it = routes_.find(*path); it != routes_.end()) r = it->second;
    }
    std::string head = "HTTP/1.1 " + std::to_string(r.status) + " " + r.reason + "\r\nConnection: close\r\n";
    if (r.send_length) head += "Content-Length: " + std::to_string(r.announced.value_or(r.body.size())) + "\r\n";
    if (r.chunked) head += "Transfer-Encoding: chunked\r\n";
    head += r.extra_headers + "\r\n";
    if (!send_all(c, head)) return;
    const std::size_t limit = r.stop_after.value_or(r.body.size());
    const std::size_t piece = r.piece == 0 ? r.body.size() : r.piece;
    std::size_t sent = 0;
    while (sent < limit) {
      if (sent > 0 && r.gate) r.gate(sent);
      const std::string part = r.body.substr(sent, std::min(piece, limit - sent));
      const std::string framed =
          r.chunked ? [&] { char size[32]; std::snprintf(size, sizeof size, "%zx\r\n", part.size()); return size + part + "\r\n"; }()
                    : part;
      if (!send_all(c, framed)) return;
      sent += part.size();
    }
    if (r.stop_after && r.fall_silent) {
      while (!stop_) {
        pollfd p{c, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) {
          char buf[256];
          if (::recv(c, buf, sizeof buf, 0) <= 0) return;
        }
      }
      return;
    }
    if (r.chunked && !r.stop_after) send_all(c, "0\r\n\r\n");
    ::shutdown(c, SHUT_WR);
    // Let the client read to the end before the socket closes.
    char buf[256];
    pollfd p{c, POLLIN, 0};
    while (!stop_ && ::poll(&p, 1, 20) >= 0) {
      if (p.revents != 0 && ::recv(c, buf, sizeof buf, 0) <= 0) return;
    }
  }

  platform::UniqueFd fd_;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::vector<std::string> requests_;
  std::vector<std::string> heads_;
  std::vector<std::thread> connections_;
};

}  // namespace tivra::safe_update::testing
