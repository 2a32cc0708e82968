// A loopback network printer of a test's own, whose behaviour the test
// scripts: it reads the whole job (at once, or once the test lets it), or
// reads part of it and hangs up when the test says so, or takes the
// connection and never reads; it answers status requests or stays silent,
// and keeps what it read. A small receive buffer fixes how much of a job
// the till can hand over before the printer reads, so the cases do not hang
// on the machine's buffer sizes. It serves one connection on its own thread.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "printing/records/printer_config.h"

namespace tivra::printing::testing {

struct PrinterScript {
  enum class Reads { everything, part_then_hang_up, nothing };
  Reads reads = Reads::everything;
  std::size_t hang_up_after = 0;  // bytes read before part_then_hang_up waits for hang_up()
  bool answers_status = true;     // DLE EOT n gets 0x12 (online, paper, cover shut)
  int receive_buffer = 0;         // SO_RCVBUF of the connection; 0 keeps the system's
  bool waits_to_read = false;     // reads nothing until start_reading()
};

class ScriptedPrinter {
 public:
  explicit ScriptedPrinter(PrinterScript script) : script_(script) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Set before listening, so that the connection inherits it and its window
    // is scaled for it.
    if (script_.receive_buffer > 0)
      ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &script_.receive_buffer, sizeof script_.receive_buffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 4);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    hung_up_ = hung_up_promise_.get_future();
    thread_ = std::thread([this] { serve(); });
  }
  ~ScriptedPrinter() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  ScriptedPrinter(const ScriptedPrinter&) = delete;
  ScriptedPrinter& operator=(const ScriptedPrinter&) = delete;

  PrinterConfig config() const {
    PrinterConfig c;
    c.connectionType = ConnectionType::network;
    c.address = "127.0.0.1:" + std::to_string(port_);
    return c;
  }
  // Lets a part_then_hang_up printer close the connection once it has read
  // its part.
  void hang_up() { release_ = true; }
  // True once the printer has closed the connection, waiting up to `limit`.
  bool hung_up(std::chrono::seconds limit = std::chrono::seconds(20)) {
    return hung_up_.wait_for(limit) == std::future_status::ready;
  }
  std::size_t bytes_read() const { return read_; }
  // Lets a printer that waits to read begin.
  void start_reading() { reading_ = true; }
  // Every byte read so far.
  std::string received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  // Waits for `events` on `fd` in short slices, so that stop_ is seen.
  bool ready(int fd, short events) const {
    while (!stop_) {
      pollfd p{fd, events, 0};
      if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }

  void serve() {
    if (!ready(listener_, POLLIN)) return;
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (script_.reads != PrinterScript::Reads::nothing) read_job(connection);
    const bool waits = script_.reads != PrinterScript::Reads::everything;
    while (waits && !stop_ && !release_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::close(connection);
    hung_up_promise_.set_value();
  }

  void read_job(int connection) {
    while (script_.waits_to_read && !reading_ && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool part = script_.reads == PrinterScript::Reads::part_then_hang_up;
    char buffer[4096];
    std::string tail;  // the last bytes read, for a request split across reads
    while (!(part && read_ >= script_.hang_up_after) && ready(connection, POLLIN)) {
      std::size_t want = sizeof buffer;
      if (part) want = std::min(want, script_.hang_up_after - read_);
      const ssize_t n = ::read(connection, buffer, want);
      if (n <= 0) return;
      read_ += static_cast<std::size_t>(n);
      {
        std::lock_guard lock(mutex_);
        received_.append(buffer, static_cast<std::size_t>(n));
      }
      tail.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t at = tail.find("\x10\x04"); at != std::string::npos && at + 2 < tail.size();
           at = tail.find("\x10\x04", at + 3)) {
        const char answer = 0x12;
        if (script_.answers_status) ::send(connection, &answer, 1, MSG_NOSIGNAL);
      }
      if (tail.size() > 2) tail.erase(0, tail.size() - 2);
    }
  }

  PrinterScript script_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> release_{false};
  std::atomic<bool> reading_{false};
  std::mutex mutex_;
  std::string received_;
  std::atomic<std::size_t> read_{0};
  std::promise<void> hung_up_promise_;
  std::future<void> hung_up_;
  std::thread thread_;
};

}  // namespace tivra::printing::testing
