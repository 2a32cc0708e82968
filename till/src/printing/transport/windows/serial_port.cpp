// A serial port on Windows: \\.\COMn opened for overlapped I/O and set to
// 8 data bits, no parity, one stop bit, no flow control (SetCommState).
// Every wait has a limit of this layer's own, whatever the port's driver does
// with its timeouts: a write call is cancelled after 5 s, the wait for the
// device to take what was written ends then too (the output queue is
// watched, as FlushFileBuffers could wait for ever on a line that does not
// drain), and a read is cancelled after the limit it is given.
//
// Only a COM port's name is opened, "COMn" or "\\.\COMn": any other address
// is refused before the system sees it, so the page cannot make the till
// open an arbitrary file or device.
#include "printing/transport/serial_port.h"

#include <windows.h>

#include <io.h>

#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"

namespace tivra::printing {

namespace {

using platform::windows::error_text;

// "COM1" to "COM256", with or without the device prefix; the device path.
std::optional<std::wstring> com_device(const std::string& address) {
  std::string_view name = address;
  if (name.starts_with("\\\\.\\")) name.remove_prefix(4);
  if (name.size() < 4 || name.size() > 6) return std::nullopt;
  for (std::size_t i = 0; i < 3; ++i)
    if ((name[i] & ~0x20) != "COM"[i]) return std::nullopt;
  unsigned number = 0;
  for (const char c : name.substr(3)) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  if (number < 1 || number > 256 || name[3] == '0') return std::nullopt;
  return L"\\\\.\\COM" + std::to_wstring(number);
}

bool supported_baud(std::uint32_t baud) {
  for (const std::uint32_t b : {1200u, 2400u, 4800u, 9600u, 19200u, 38400u, 57600u, 115200u, 230400u, 460800u, 921600u})
    if (b == baud) return true;
  return false;
}

HANDLE handle_of(const platform::UniqueFd& fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd.get())); }

// One overlapped transfer, waited for at most `limit_ms` and cancelled
// after: the limit is kept here rather than left to the port's driver.
struct Transfer {
  DWORD moved = 0;
  DWORD error = ERROR_SUCCESS;  // a cancelled transfer is none: it moved what it moved
};

template <class Start>
Transfer overlapped(HANDLE port, std::uint64_t limit_ms, Start start) {
  platform::windows::UniqueHandle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!done) return {0, ::GetLastError()};
  OVERLAPPED o{};
  o.hEvent = done.get();
  Transfer t;
  if (!start(&o) && ::GetLastError() != ERROR_IO_PENDING) return {0, ::GetLastError()};
  const DWORD wait = static_cast<DWORD>(std::min<std::uint64_t>(limit_ms, INFINITE - 1));
  if (::WaitForSingleObject(done.get(), wait) == WAIT_TIMEOUT) ::CancelIoEx(port, &o);
  if (!::GetOverlappedResult(port, &o, &t.moved, TRUE)) {
    t.error = ::GetLastError();
    if (t.error == ERROR_OPERATION_ABORTED || t.error == ERROR_TIMEOUT) t.error = ERROR_SUCCESS;
  }
  return t;
}

}  // namespace

Outcome<SerialPort> SerialPort::open(const std::string& path, std::uint32_t baud) {
  if (!supported_baud(baud)) return PrinterError::serial(fmt::format("unsupported baud rate {}", baud));
  const auto device = com_device(path);
  if (!device) return PrinterError::serial(fmt::format("{} is not a serial port", path));
  SECURITY_ATTRIBUTES not_inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  const HANDLE raw = ::CreateFileW(device->c_str(), GENERIC_READ | GENERIC_WRITE, 0, &not_inherited, OPEN_EXISTING,
                                   FILE_FLAG_OVERLAPPED, nullptr);
  if (raw == INVALID_HANDLE_VALUE)
    return PrinterError::serial(fmt::format("{}: {}", path, error_text(::GetLastError())));
  // Handed to the C runtime's descriptors, which the port is kept in on
  // both systems; closing the descriptor closes the handle.
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(raw), 0);
  if (fd < 0) {
    ::CloseHandle(raw);
    return PrinterError::serial(fmt::format("{}: too many open files", path));
  }
  SerialPort port{platform::UniqueFd(fd)};
  if (::GetFileType(raw) != FILE_TYPE_CHAR) return PrinterError::serial(fmt::format("{} is not a serial port", path));
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!::GetCommState(raw, &dcb))
    return PrinterError::serial(fmt::format("{}: {}", path, error_text(::GetLastError())));
  dcb.BaudRate = baud;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = TRUE;
  dcb.fParity = FALSE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  if (!::SetCommState(raw, &dcb))
    return PrinterError::serial(fmt::format("{}: {}", path, error_text(::GetLastError())));
  COMMTIMEOUTS limits{};
  limits.WriteTotalTimeoutConstant = static_cast<DWORD>(write_limit_ms);
  if (!::SetCommTimeouts(raw, &limits))
    return PrinterError::serial(fmt::format("{}: {}", path, error_text(::GetLastError())));
  ::PurgeComm(raw, PURGE_RXCLEAR | PURGE_TXCLEAR);
  return port;
}

void SerialPort::close() { fd_.reset(); }

Outcome<void> SerialPort::write_all(std::span<const std::uint8_t> bytes) {
  const HANDLE port = handle_of(fd_);
  while (!bytes.empty()) {
    const DWORD n = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    const Transfer t =
        overlapped(port, write_limit_ms, [&](OVERLAPPED* o) { return ::WriteFile(port, bytes.data(), n, nullptr, o); });
    if (t.error != ERROR_SUCCESS) return PrinterError::io(error_text(t.error));
    if (t.moved == 0) return PrinterError::io("failed to write whole buffer");
    bytes = bytes.subspan(t.moved);
  }
  return drain();
}

// Waits until the device has taken everything written, within the write
// limit.
Outcome<void> SerialPort::drain() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(write_limit_ms);
  for (;;) {
    DWORD errors = 0;
    COMSTAT status{};
    if (!::ClearCommError(handle_of(fd_), &errors, &status)) return PrinterError::io(error_text(::GetLastError()));
    if (status.cbOutQue == 0) return {};
    if (std::chrono::steady_clock::now() >= deadline) return PrinterError::io("failed to write whole buffer");
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

Outcome<std::uint8_t> SerialPort::read_byte(std::uint64_t limit_ms) {
  const HANDLE port = handle_of(fd_);
  // A read that ends at its first byte or at the limit, whichever comes first.
  COMMTIMEOUTS limits{};
  limits.ReadIntervalTimeout = MAXDWORD;
  limits.ReadTotalTimeoutMultiplier = MAXDWORD;
  limits.ReadTotalTimeoutConstant = static_cast<DWORD>(std::min<std::uint64_t>(limit_ms, MAXDWORD - 1));
  limits.WriteTotalTimeoutConstant = static_cast<DWORD>(write_limit_ms);
  if (limit_ms == 0) limits.ReadTotalTimeoutConstant = 1;
  if (!::SetCommTimeouts(port, &limits)) return PrinterError::io(error_text(::GetLastError()));
  std::uint8_t byte = 0;
  const Transfer t = overlapped(port, limit_ms, [&](OVERLAPPED* o) { return ::ReadFile(port, &byte, 1, nullptr, o); });
  if (t.error != ERROR_SUCCESS) return PrinterError::io(error_text(t.error));
  if (t.moved == 0) return PrinterError::timeout();
  return byte;
}

}  // namespace tivra::printing
