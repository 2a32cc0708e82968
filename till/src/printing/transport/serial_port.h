// A serial port on termios: 8 data bits, no parity, one stop bit, no flow
// control, raw. The descriptor is non-blocking and every wait goes through
// poll, so each write call and each read has a time limit. On Windows
// (windows/serial_port.cpp) a COM port with the same settings and limits.
//
// Only terminal character devices are opened (on Windows only COM ports): an
// address that names a regular file, a FIFO or anything else is refused, so
// the page cannot make the till open an arbitrary file or hang on it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/unique_fd.h"
#include "printing/transport/address.h"

namespace tivra::printing {

class SerialPort {
 public:
  // Opens and configures `path` at `baud`; a Serial error on failure.
  static Outcome<SerialPort> open(const std::string& path, std::uint32_t baud);

  // Writes every byte (each system write call bounded by 5 s) and waits until
  // the system has passed them to the device. Io errors.
  Outcome<void> write_all(std::span<const std::uint8_t> bytes);
  // Reads exactly one byte within `limit_ms`: Timeout when none came.
  Outcome<std::uint8_t> read_byte(std::uint64_t limit_ms);
  void close();
  int fd() const { return fd_.get(); }

  static constexpr std::uint64_t write_limit_ms = 5000;

 private:
  explicit SerialPort(platform::UniqueFd fd) : fd_(std::move(fd)) {}
  Outcome<void> drain();
  platform::UniqueFd fd_;
};

}  // namespace tivra::printing
