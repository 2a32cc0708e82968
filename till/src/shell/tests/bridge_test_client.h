// A plain HTTP and WebSocket client over a loopback socket, for tests of the
// browser bridge: it sends exactly the headers a test writes (a foreign Host
// or Origin included), and every read has a time limit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tivra::till::shell::testing {

struct HttpAnswer {
  int status = 0;  // 0: no answer
  std::string head;
  std::string body;
};

class TestSocket {
 public:
  explicit TestSocket(std::uint16_t port);
  ~TestSocket();
  TestSocket(const TestSocket&) = delete;
  TestSocket& operator=(const TestSocket&) = delete;

  bool send_all(const std::string& bytes);
  // Reads the status line and headers, then a body of Content-Length bytes.
  HttpAnswer read_answer();
  // One masked text frame, as a browser sends it.
  bool send_text_frame(const std::string& text);
  // The next text frame from the server, or nothing within the time limit.
  std::optional<std::string> read_text_frame();

 private:
  bool read_exact(std::string& into, std::size_t n);
  int fd_ = -1;
  std::string buffered_;
};

// "GET <target> HTTP/1.1" with Host 127.0.0.1:<port> unless `host` is given,
// and the extra header lines (each ending in \r\n).
std::string http_request(std::uint16_t port, const std::string& target, const std::string& extra_headers = "",
                         const std::string& method = "GET", std::optional<std::string> host = std::nullopt);

// A WebSocket handshake request for `target`.
std::string websocket_request(std::uint16_t port, const std::string& target, const std::string& extra_headers);

}  // namespace tivra::till::shell::testing
