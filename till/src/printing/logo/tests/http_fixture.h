// A loopback HTTP server for logo tests: fixed answers by path, and a count
// of the requests it was asked.
#pragma once

#include <asio.hpp>

#include <atomic>
#include <map>
#include <string>
#include <thread>

namespace tivra::printing::testing {

// Runs an HTTP server on its own thread for the lifetime of the object. The test thread registers
// answers by path and the server thread looks them up, so the map is guarded by a mutex and the
// request count is atomic. Connections are served one at a time, and paths without an answer get a
// 404.
class LogoServer {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    std::string extra_headers;
  };

  // Port 0 lets the system pick a free one, which url() reads back. The first accept is queued
  // before the thread starts, as run() would return at once with no work.
  LogoServer() : acceptor_(io_, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0)) {
    accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  // Stopping first makes run() return; joining a thread that still waits for connections would
  // hang.
  ~LogoServer() {
    io_.stop();
    thread_.join();
  }

  void answer(const std::string& path, Answer a) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(a);
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + path;
  }
  int requests() const { return requests_; }

 private:
  void accept() {
    acceptor_.async_accept([this](std::error_code ec, asio::ip::tcp::socket socket) {
      if (ec) return;
      serve(std::move(socket));
      accept();
    });
  }
  void serve(asio::ip::tcp::socket socket) {
    asio::streambuf request;
    std::error_code ec;
    asio::read_until(socket, request, "\r\n\r\n", ec);
    if (ec) return;
    // Counted before the answer is sent, so a client that has its answer already sees the request
    // in requests().
    ++requests_;
    std::istream in(&request);
    std::string method, path;
    in >> method >> path;
    Answer a{404, "<html>not found</html>", ""};
    {
      std::lock_guard lock(mutex_);
      if (auto it = answers_.find(path); it != answers_.end()) a = it->second;
    }
    // Each line in extra_headers must bring its own line end, since the blank line that closes the
    // head follows directly.
    const std::string head = "HTTP/1.1 " + std::to_string(a.status) +
                             " X\r\nContent-Length: " + std::to_string(a.body.size()) + "\r\nConnection: close\r\n" +
                             a.extra_headers + "\r\n";
    asio::write(socket, asio::buffer(head + a.body), ec);
  }

  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::atomic<int> requests_{0};
};

}  // namespace tivra::printing::testing
