/*
 * Plays the browser's side of the bridge over a plain blocking socket, writing HTTP requests and
 * WebSocket frames by hand so that tests can send what a regular client library would not.
 * Received bytes collect in one buffer that the HTTP and frame readers share, so bytes that arrive
 * behind an answer stay there for the next read. A WebSocket exchange therefore has to read the
 * handshake's answer before its first frame. Failures show as false, an empty optional or an
 * incomplete answer, and not as exceptions.
 */
#include "shell/bridge/tests/bridge_test_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <fmt/format.h>

#include "core/json_write.h"

namespace tivra::till::shell::testing {

TestSocket::TestSocket(std::uint16_t port) {
  fd_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd_) return;
  // Five seconds for each blocking receive or send, so that a silent server makes a test fail
  // instead of hang.
  timeval limit{5, 0};
  ::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd_.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Without a connection the descriptor is dropped, and later sends and reads fail on the empty
  // one.
  if (::connect(fd_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    fd_.reset();
  }
}

bool TestSocket::send_all(const std::string& bytes) {
  std::size_t sent = 0;
  while (fd_ && sent < bytes.size()) {
    // One call may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns writing to a
    // closed connection into an error; otherwise SIGPIPE could end the whole test process.
    const ssize_t n = ::send(fd_.get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return fd_.valid();
}

// Takes exactly n bytes off the front of the buffer, receiving more as needed. On a failure or
// timeout nothing is removed, and into is left as it was.
bool TestSocket::read_exact(std::string& into, std::size_t n) {
  while (buffered_.size() < n) {
    char chunk[4096];
    const ssize_t got = !fd_ ? -1 : ::recv(fd_.get(), chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    buffered_.append(chunk, static_cast<std::size_t>(got));
  }
  into = buffered_.substr(0, n);
  buffered_.erase(0, n);
  return true;
}

HttpAnswer TestSocket::read_answer() {
  HttpAnswer answer;
  std::size_t end;
  while ((end = buffered_.find("\r\n\r\n")) == std::string::npos) {
    char chunk[4096];
    const ssize_t got = !fd_ ? -1 : ::recv(fd_.get(), chunk, sizeof chunk, 0);
    if (got <= 0) return answer;
    buffered_.append(chunk, static_cast<std::size_t>(got));
  }
  answer.head = buffered_.substr(0, end + 4);
  buffered_.erase(0, end + 4);
  // The status follows "HTTP/1.1 ", which is 9 characters long, and its three digits end at 12.
  if (answer.head.size() > 12) answer.status = std::atoi(answer.head.c_str() + 9);
  std::size_t length = 0;
  for (const char* name : {"Content-Length: ", "content-length: "})
    if (auto at = answer.head.find(name); at != std::string::npos)
      length = std::strtoul(answer.head.c_str() + at + std::string_view(name).size(), nullptr, 10);
  // A body is read just when a length was announced. Frames that arrive right behind a 101 answer
  // without one stay buffered for read_frame.
  if (length > 0) read_exact(answer.body, length);
  return answer;
}

// Bytes of a masked client frame: 2 of header, 0, 2 or 8 of extended length, 4 of mask, then the
// payload. A payload of 125 gives 131, one of 126 gives 134.
std::size_t frame_size(std::size_t payload_size) {
  const std::size_t length_bytes = payload_size < 126 ? 0 : payload_size <= 0xffff ? 2 : 8;
  return 2 + length_bytes + 4 + payload_size;
}

bool TestSocket::send_frame(std::uint8_t opcode, bool fin, const std::string& payload) {
  std::string frame;
  frame.reserve(frame_size(payload.size()));
  frame += static_cast<char>((fin ? 0x80 : 0x00) | opcode);
  // The protocol requires client frames to be masked, but the receiver accepts whatever key the
  // frame carries, so a fixed one keeps the bytes repeatable.
  const unsigned char mask[4] = {0x12, 0x34, 0x56, 0x78};
  const std::size_t n = payload.size();
  if (n < 126) {
    frame += static_cast<char>(0x80 | n);
  } else if (n <= 0xffff) {
    frame += static_cast<char>(0x80 | 126);
    // High byte first: a length of 300 is written as 0x01 0x2c.
    for (int shift = 8; shift >= 0; shift -= 8) frame += static_cast<char>((n >> shift) & 0xff);
  } else {
    frame += static_cast<char>(0x80 | 127);
    for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>((n >> shift) & 0xff);
  }
  frame.append(reinterpret_cast<const char*>(mask), 4);
  for (std::size_t i = 0; i < n; ++i) frame += static_cast<char>(payload[i] ^ mask[i % 4]);
  return send_all(frame);
}

std::optional<TestSocket::Frame> TestSocket::read_frame() {
  std::string head;
  if (!read_exact(head, 2)) return std::nullopt;
  // Drops the mask bit. Values up to 125 are the length itself; 126 and 127 announce 2 or 8 more
  // bytes. No mask key is read, because servers send their frames unmasked.
  std::size_t length = static_cast<unsigned char>(head[1]) & 0x7f;
  if (length == 126) {
    std::string ext;
    if (!read_exact(ext, 2)) return std::nullopt;
    length = (static_cast<unsigned char>(ext[0]) << 8) | static_cast<unsigned char>(ext[1]);
  } else if (length == 127) {
    std::string ext;
    if (!read_exact(ext, 8)) return std::nullopt;
    length = 0;
    for (char c : ext) length = (length << 8) | static_cast<unsigned char>(c);
  }
  Frame frame;
  frame.opcode = static_cast<std::uint8_t>(static_cast<unsigned char>(head[0]) & 0x0f);
  if (!read_exact(frame.payload, length)) return std::nullopt;
  return frame;
}

// A frame of another kind gives nullopt and is used up, so a test that expects a close frame has
// to call read_frame.
std::optional<std::string> TestSocket::read_text_frame() {
  auto frame = read_frame();
  if (!frame || frame->opcode != 0x1) return std::nullopt;
  return std::move(frame->payload);
}

// The target and the extra headers go in unchecked, which lets tests send malformed or repeated
// ones. Each extra header must bring its own line end.
std::string http_request(std::uint16_t port, const std::string& target, const std::string& extra_headers,
                         const std::string& method, std::optional<std::string> host) {
  return fmt::format("{} {} HTTP/1.1\r\nHost: {}\r\n{}Connection: close\r\n\r\n", method, target,
                     host.value_or(fmt::format("127.0.0.1:{}", port)), extra_headers);
}

std::string websocket_request(std::uint16_t port, const std::string& target, const std::string& extra_headers) {
  return fmt::format(
      "GET {} HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n{}\r\n",
      target, port, extra_headers);
}

TestPage::TestPage(std::uint16_t port, const std::string& token) : socket_(port) {
  socket_.send_all(
      websocket_request(port, "/__tivra/ipc?token=" + token, fmt::format("Origin: http://127.0.0.1:{}\r\n", port)));
  open_ = socket_.read_answer().status == 101;
}

// The command is turned into a JSON string, but args_json is inserted as it is and must already be
// valid JSON.
bool TestPage::send(std::uint64_t id, const std::string& command, const std::string& args_json) {
  return socket_.send_text_frame(
      fmt::format(R"({{"id":{},"cmd":{},"args":{}}})", id, json::string_literal(command), args_json));
}

std::optional<std::string> TestPage::call(std::uint64_t id, const std::string& command, const std::string& args_json) {
  if (!send(id, command, args_json)) return std::nullopt;
  // Controls and events may come first (the window's zoom on opening).
  const std::string answer_start = fmt::format(R"({{"id":{},)", id);
  // Texts that do not match are dropped. The loop ends without an answer on a timeout, a closed
  // connection or a frame that is not text.
  while (auto text = socket_.read_text_frame()) {
    if (text->starts_with(answer_start)) return text;
  }
  return std::nullopt;
}

}  // namespace tivra::till::shell::testing
