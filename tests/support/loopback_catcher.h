// A stand-in for a raw network printer in tests: a listener on a free
// loopback port that accepts connections one after another and keeps every
// byte they carry, until it is destroyed.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "platform/unique_fd.h"
#include "tests/support/loopback_listener.h"

namespace tivra::testing {

class LoopbackCatcher {
 public:
  LoopbackCatcher() {
    auto listener = listen_on_loopback(4);
    fd_ = std::move(listener.fd);
    port_ = listener.port;
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackCatcher() {
    stop_ = true;
    thread_.join();
  }
  LoopbackCatcher(const LoopbackCatcher&) = delete;
  LoopbackCatcher& operator=(const LoopbackCatcher&) = delete;

  int port() const { return port_; }
  // Connections that have closed.
  int connections() const { return connections_; }
  std::string bytes() {
    std::lock_guard lock(mutex_);
    return got_;
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{fd_.get(), POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const int c = ::accept(fd_.get(), nullptr, nullptr);
      if (c < 0) continue;
      char buf[65536];
      for (;;) {
        pollfd q{c, POLLIN, 0};
        if (::poll(&q, 1, 10000) <= 0) break;
        const ssize_t n = ::read(c, buf, sizeof buf);
        if (n <= 0) break;
        std::lock_guard lock(mutex_);
        got_.append(buf, static_cast<std::size_t>(n));
      }
      ::close(c);
      ++connections_;
    }
  }

  platform::UniqueFd fd_;
  int port_ = 0;
  std::mutex mutex_;
  std::string got_;
  std::atomic<int> connections_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tivra::testing
