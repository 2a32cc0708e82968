// A plain HTTP and WebSocket client over a loopback socket, for tests of the
// browser bridge: it sends exactly the headers a test writes (a foreign Host
// or Origin included), and every read has a time limit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/unique_fd.h"

namespace tivra::till::shell::testing {

struct HttpAnswer {
  int status = 0;  // 0: no answer
  std::string head;
  std::string body;
};

class TestSocket {
 public:
  explicit TestSocket(std::uint16_t port);

  struct Frame {
    std::uint8_t opcode = 0;  // 0x1 text, 0x0 continuation, 0x8 close
    std::string payload;
  };

  bool send_all(const std::string& bytes);
  // Reads the status line and headers, then a body of Content-Length bytes.
  HttpAnswer read_answer();
  // One masked frame, as a browser sends it; `fin` false for a fragment that
  // more of its message follows.
  bool send_frame(std::uint8_t opcode, bool fin, const std::string& payload);
  bool send_text_frame(const std::string& text) { return send_frame(0x1, true, text); }
  // The next frame from the server, or nothing within the time limit.
  std::optional<Frame> read_frame();
  // The next frame when it is text.
  std::optional<std::string> read_text_frame();

 private:
  bool read_exact(std::string& into, std::size_t n);
  platform::UniqueFd fd_;
  std::string buffered_;
};

// "GET <target> HTTP/1.1" with Host 127.0.0.1:<port> unless `host` is given,
// and the extra header lines (each ending in \r\n).
std::string http_request(std::uint16_t port, const std::string& target, const std::string& extra_headers = "",
                         const std::string& method = "GET", std::optional<std::string> host = std::nullopt);

// A WebSocket handshake request for `target`.
std::string websocket_request(std::uint16_t port, const std::string& target, const std::string& extra_headers);

// How many bytes a masked frame of `payload_size` takes on the wire.
std::size_t frame_size(std::size_t payload_size);

// A page's socket of the bridge: opened with `token` and the bridge's own
// origin, calls sent and their answers read in order.
class TestPage {
 public:
  TestPage(std::uint16_t port, const std::string& token);
  bool is_open() const { return open_; }
  bool send(std::uint64_t id, const std::string& command, const std::string& args_json);
  // Sends the call and reads its answer, passing over controls and events.
  std::optional<std::string> call(std::uint64_t id, const std::string& command, const std::string& args_json);
  TestSocket& socket() { return socket_; }

 private:
  TestSocket socket_;
  bool open_ = false;
};

}  // namespace tivra::till::shell::testing
