/*
 * Drives a printer on a terminal device through a non-blocking descriptor, with poll supplying the
 * time limits. Opening refuses unsupported rates and paths that are not terminals before it
 * changes any setting, then returns an object that owns the configured descriptor. Writing
 * alternates between waiting and sending until the span is empty, then watches the output queue
 * run dry. Reading waits once and takes a single byte. Failures come back as PrinterError values,
 * with errno turned into text.
 */
#include "printing/transport/serial_port.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace tivra::printing {

namespace {

std::string os_text(int err) { return fmt::format("{} (os error {})", std::strerror(err), err); }

// termios takes a rate as a B constant, which need not equal the number itself. A rate outside the
// table, such as 14400, gives nullopt, and open then fails before it touches the device.
std::optional<speed_t> baud_constant(std::uint32_t baud) {
  switch (baud) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    case 230400:
      return B230400;
    case 460800:
      return B460800;
    case 921600:
      return B921600;
    default:
      return std::nullopt;
  }
}

// Waits until `fd` is ready for `events` or `limit_ms` passes; false on expiry.
bool wait_ready(int fd, short events, std::uint64_t limit_ms, int& err) {
  pollfd p{fd, events, 0};
  // poll takes an int, and a negative one means wait for ever, so larger limits are cut to
  // 2,000,000,000 ms, about 23 days.
  const int timeout = limit_ms > 2'000'000'000ull ? 2'000'000'000 : static_cast<int>(limit_ms);
  for (;;) {
    const int rc = ::poll(&p, 1, timeout);
    // poll also reports errors and hang-ups this way; the write or read that follows finds out
    // which.
    if (rc > 0) return true;
    if (rc == 0) return false;
    if (errno != EINTR) {
      // A failed poll also returns true, with `err` set, so callers must test `err` after a true
      // result.
      err = errno;
      return true;
    }
  }
}

}  // namespace

Outcome<SerialPort> SerialPort::open(const std::string& path, std::uint32_t baud) {
  const auto speed = baud_constant(baud);
  if (!speed) return PrinterError::serial(fmt::format("unsupported baud rate {}", baud));
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return PrinterError::serial(fmt::format("{}: {}", path, os_text(errno)));
  if (!S_ISCHR(st.st_mode)) return PrinterError::serial(fmt::format("{} is not a serial port", path));
  // O_NOCTTY keeps the port from becoming the till's controlling terminal, and O_NONBLOCK keeps
  // open itself from waiting for a carrier.
  platform::UniqueFd owned(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!owned) return PrinterError::serial(fmt::format("{}: {}", path, os_text(errno)));
  const int fd = owned.get();
  SerialPort port(std::move(owned));
  // /dev/null passes the character device test above and is refused here.
  if (!::isatty(fd)) return PrinterError::serial(fmt::format("{} is not a serial port", path));
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return PrinterError::serial(fmt::format("{}: {}", path, os_text(errno)));
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS | CSIZE);
  // CLOCAL ignores the modem control lines, so a cable without carrier detect works; CREAD turns
  // the receiver on for status bytes.
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  ::cfsetispeed(&tio, *speed);
  ::cfsetospeed(&tio, *speed);
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) return PrinterError::serial(fmt::format("{}: {}", path, os_text(errno)));
  ::tcflush(fd, TCIOFLUSH);
  return port;
}

void SerialPort::close() { fd_.reset(); }

Outcome<void> SerialPort::write_all(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    int err = 0;
    if (!wait_ready(fd_.get(), POLLOUT, write_limit_ms, err)) return PrinterError::io("failed to write whole buffer");
    if (err) return PrinterError::io(os_text(err));
    const ssize_t n = ::write(fd_.get(), bytes.data(), bytes.size());
    if (n < 0) {
      // The span is unchanged here, so going back to the wait neither loses nor repeats a byte.
      if (errno == EAGAIN || errno == EINTR) continue;
      return PrinterError::io(os_text(errno));
    }
    if (n == 0) return PrinterError::io("failed to write whole buffer");
    // A write may take only part: if 4,096 of 10,000 bytes went out, the next round starts at byte
    // 4,096 with 5,904 left.
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return drain();
}

// Waits until the device has taken everything written. tcdrain could wait for
// ever on a line that does not drain, so the output queue is watched instead,
// within the write limit.
Outcome<void> SerialPort::drain() {
  // One deadline covers the whole drain, while the limit in write_all starts again with each
  // round.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(write_limit_ms);
  for (;;) {
    int queued = 0;
    if (::ioctl(fd_.get(), TIOCOUTQ, &queued) != 0) return PrinterError::io(os_text(errno));
    if (queued <= 0) return {};
    if (std::chrono::steady_clock::now() >= deadline) return PrinterError::io("failed to write whole buffer");
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

Outcome<std::uint8_t> SerialPort::read_byte(std::uint64_t limit_ms) {
  int err = 0;
  if (!wait_ready(fd_.get(), POLLIN, limit_ms, err)) return PrinterError::timeout();
  if (err) return PrinterError::io(os_text(err));
  std::uint8_t byte = 0;
  for (;;) {
    const ssize_t n = ::read(fd_.get(), &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return PrinterError::timeout();
    if (n == 0) return PrinterError::io("early eof");
    return PrinterError::io(os_text(errno));
  }
}

}  // namespace tivra::printing
