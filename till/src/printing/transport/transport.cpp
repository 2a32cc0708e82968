#include "printing/transport/transport.h"

#include <asio/co_spawn.hpp>
#include <asio/connect.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/read.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <fmt/format.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <optional>

#include "core/log.h"
#include "printing/transport/blocking.h"
#include "printing/transport/spooler.h"
#include "printing/transport/tcp_acknowledged.h"

namespace tivra::printing {

namespace {

using std::chrono::milliseconds;

constexpr auto tuple_awaitable = asio::experimental::as_tuple(asio::use_awaitable);
constexpr auto connect_limit = milliseconds(3000);
constexpr auto network_write_limit = milliseconds(5000);
constexpr unsigned usb_write_limit_ms = 5000;

std::string asio_text(const std::error_code& ec) { return fmt::format("{} (os error {})", ec.message(), ec.value()); }

Outcome<Transport> open_usb(const PrinterConfig& config) {
  // Devices bound to the kernel's printer driver are reached through its
  // device file; there is no fallback to libusb when that open fails.
  auto usbprint = find_usbprint_device_path(config.address);
  if (!usbprint) return usbprint.error();
  if (const auto& path = *usbprint) {
    auto handle = UsbPrintHandle::open(*path);
    if (!handle) return handle.error();
    return Transport(UsbPrintTransport{std::move(handle).value()});
  }
  auto found = choose_usb_device(config.address);
  if (!found) return found.error();
  const auto& [devices, chosen, usb] = *found;
  if (chosen.kind == UsbSelection::Kind::NotFound) return PrinterError::not_found(chosen.message);
  const auto& device = devices[chosen.index];
  if (chosen.kind == UsbSelection::Kind::SoleMismatch) {
    const std::string reported =
        device.info.serial ? fmt::format("Some(\"{}\")", *device.info.serial) : std::string("None");
    log::warn("tivra_pos_lib::printing::transport",
              fmt::format("USB printer {:04X}:{:04X} was paired with serial {} but reports {}; using it anyway because "
                          "it is the only one attached",
                          usb.vendor_id, usb.product_id, chosen.configured_serial, reported));
  }
  UsbTransport transport;
  auto claim = UsbClaim::open(device, transport.out_endpoint, transport.in_endpoint);
  if (!claim) return claim.error();
  transport.interface = *claim;
  return Transport(std::move(transport));
}

// A time limit on socket operations: when it runs out first, `on_expiry`
// cancels them (they then complete with an error) and expired() is true.
// Destroying the deadline stops the timer, and a run-out that is already on
// its way is dropped: it must not cancel what the connection does next.
//
// The timer runs on the strand of the operations it limits, and the task
// checks expired() after every wait: a run-out can then neither cancel an
// operation from another thread nor land between two steps of the task,
// where its cancel would be lost and leave the next wait without a limit.
class Deadline {
 public:
  template <class OnExpiry>
  Deadline(const asio::any_io_executor& strand, milliseconds limit, OnExpiry on_expiry)
      : timer_(std::make_shared<asio::steady_timer>(strand, limit)), state_(std::make_shared<State>()) {
    timer_->async_wait([state = state_, on_expiry](std::error_code ec) {
      if (ec || state->over) return;
      state->expired = true;
      on_expiry();
    });
  }
  ~Deadline() {
    state_->over = true;
    timer_->cancel();
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
  bool expired() const { return state_->expired; }

 private:
  struct State {
    bool expired = false;
    bool over = false;
  };
  std::shared_ptr<asio::steady_timer> timer_;
  std::shared_ptr<State> state_;
};

// Runs `operation` on `strand` and hands its result back to the calling
// task, on that task's own executor.
template <class T>
asio::awaitable<T> on_strand(const asio::any_io_executor& strand, asio::awaitable<T> operation) {
  // Through an optional: co_spawn's answer must have an empty value, and an
  // Outcome has none. Named, never temporaries of the co_await: GCC 12
  // destroys such temporaries twice.
  auto kept = [](asio::awaitable<T> op) -> asio::awaitable<std::optional<T>> { co_return co_await std::move(op); };
  auto spawned = asio::co_spawn(strand, kept(std::move(operation)), asio::use_awaitable);
  std::optional<T> result = co_await std::move(spawned);
  co_return std::move(*result);
}

// Resolves and connects on the task's executor, a strand of its own (the
// socket's executor from then on).
asio::awaitable<Outcome<std::shared_ptr<asio::ip::tcp::socket>>> connect_here(std::string host, std::string port) {
  auto strand = co_await asio::this_coro::executor;
  auto socket = std::make_shared<asio::ip::tcp::socket>(strand);
  auto resolver = std::make_shared<asio::ip::tcp::resolver>(strand);
  // Resolving and connecting together have one limit: on expiry both are cancelled.
  Deadline deadline(strand, connect_limit, [socket, resolver] {
    resolver->cancel();
    std::error_code ignored;
    socket->close(ignored);
  });
  auto [rec, endpoints] = co_await resolver->async_resolve(host, port, tuple_awaitable);
  if (deadline.expired()) co_return PrinterError::timeout();
  if (rec) co_return PrinterError::io(asio_text(rec));
  auto [cec, endpoint] = co_await asio::async_connect(*socket, endpoints, tuple_awaitable);
  if (deadline.expired()) co_return PrinterError::timeout();
  if (cec) co_return PrinterError::io(asio_text(cec));
  co_return socket;
}

}  // namespace

Outcome<Transport> open_transport(const PrinterConfig& config) {
  switch (config.connectionType) {
    case ConnectionType::usb:
      return open_usb(config);
    case ConnectionType::serial:
    case ConnectionType::bluetoothSpp: {
      auto port = SerialPort::open(config.address, config.baudRate);
      if (!port) return port.error();
      return Transport(SerialTransport{std::move(port).value()});
    }
    case ConnectionType::network: {
      auto normalized = normalize_network_address(config.address);
      if (!normalized) return normalized.error();
      return Transport(NetworkTransport{config.address, nullptr});
    }
    case ConnectionType::bluetoothLe: {
      auto borrowed = borrow_ble_link(config.address);
      if (!borrowed) return borrowed.error();
      return Transport(BleLinkTransport{std::move(borrowed).value()});
    }
    case ConnectionType::system: {
      std::string_view name = config.address;
      if (name.starts_with("system:")) name.remove_prefix(7);
      return Transport(SystemTransport{std::string(name)});
    }
  }
  return PrinterError::config("unknown connection type");
}

asio::awaitable<Outcome<Transport>> open_transport_on_pool(asio::thread_pool& pool, const PrinterConfig& config) {
  // Named, never temporaries of the co_await: GCC 12 destroys such
  // temporaries twice.
  auto work = [copy = config] { return open_transport(copy); };
  auto joined = [](PrinterError e) { return Outcome<Transport>(std::move(e)); };
  co_return co_await on_blocking_pool<Outcome<Transport>>(pool, std::move(work), std::move(joined));
}

void transport_close(Transport& transport) {
  std::visit(
      [](auto& t) {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, SerialTransport>) {
          t.port.reset();
        } else if constexpr (std::is_same_v<T, NetworkTransport>) {
          if (t.stream) {
            std::error_code ignored;
            t.stream->shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
            t.stream->close(ignored);
          }
          t.stream.reset();
        } else if constexpr (std::is_same_v<T, UsbPrintTransport>) {
          t.handle.reset();
        } else if constexpr (std::is_same_v<T, BleLinkTransport>) {
          t.link.reset();
        }
      },
      transport);
}

asio::awaitable<Outcome<void>> network_transport_connect(NetworkTransport& transport) {
  if (transport.stream) co_return Outcome<void>();
  auto normalized = normalize_network_address(transport.address);
  if (!normalized) co_return normalized.error();
  std::string host, port;
  split_host_port(*normalized, host, port);
  // Every operation on the stream runs on this strand, with its limit.
  const asio::any_io_executor strand = asio::make_strand(co_await asio::this_coro::executor);
  auto connect = connect_here(std::move(host), std::move(port));
  auto connected = co_await on_strand(strand, std::move(connect));
  if (!connected) co_return connected.error();
  transport.stream = std::move(connected).value();
  co_return Outcome<void>();
}

namespace {

// The errors of a printer that reset or closed the connection.
bool is_hang_up(const std::error_code& ec) {
  return ec == asio::error::eof || ec == asio::error::connection_reset || ec == asio::error::broken_pipe;
}

// On the stream's strand, as network_read_here.
asio::awaitable<Outcome<void>> network_write_here(NetworkTransport& t, std::span<const std::uint8_t> bytes) {
  auto stream = t.stream;
  Deadline deadline(stream->get_executor(), network_write_limit, [stream] { stream->cancel(); });
  const auto [ec, written] =
      co_await asio::async_write(*stream, asio::buffer(bytes.data(), bytes.size()), tuple_awaitable);
  t.written += written;
  if (deadline.expired()) co_return PrinterError::timeout();
  if (is_hang_up(ec)) t.closed_by_printer = true;
  if (ec) co_return PrinterError::io(asio_text(ec));
  if (written < bytes.size()) co_return PrinterError::io("write zero");
  co_return Outcome<void>();
}

asio::awaitable<Outcome<void>> network_write(NetworkTransport& t, std::span<const std::uint8_t> bytes) {
  if (auto connected = co_await network_transport_connect(t); !connected) co_return connected;
  auto write = network_write_here(t, bytes);
  co_return co_await on_strand(t.stream->get_executor(), std::move(write));
}

// On the stream's strand, where its limit's timer runs.
asio::awaitable<Outcome<std::uint8_t>> network_read_here(NetworkTransport& t, std::uint64_t limit_ms) {
  auto stream = t.stream;
  std::uint8_t byte = 0;
  Deadline deadline(stream->get_executor(), milliseconds(limit_ms), [stream] { stream->cancel(); });
  // Read without waiting first and wait only when nothing is there: a peer
  // that has closed is then reported every time, not only on the first read.
  stream->non_blocking(true);
  for (;;) {
    std::error_code ec;
    const std::size_t n = stream->read_some(asio::buffer(&byte, 1), ec);
    if (!ec && n == 1) break;
    if (is_hang_up(ec)) t.closed_by_printer = true;
    if (ec == asio::error::eof) co_return PrinterError::io("early eof");
    if (ec && ec != asio::error::would_block && ec != asio::error::try_again) co_return PrinterError::io(asio_text(ec));
    auto [wec] = co_await stream->async_wait(asio::ip::tcp::socket::wait_read, tuple_awaitable);
    if (deadline.expired()) co_return PrinterError::timeout();
    if (wec) co_return PrinterError::io(asio_text(wec));
  }
  co_return byte;
}

asio::awaitable<Outcome<std::uint8_t>> network_read(NetworkTransport& t, std::uint64_t limit_ms) {
  if (auto connected = co_await network_transport_connect(t); !connected) co_return connected.error();
  auto read = network_read_here(t, limit_ms);
  co_return co_await on_strand(t.stream->get_executor(), std::move(read));
}

// Bytes in the socket's send queue: written and not yet acknowledged by the
// printer. Nothing when the system cannot tell.
std::optional<std::uint64_t> unsent_bytes(asio::ip::tcp::socket& stream) {
  int queued = 0;
  if (::ioctl(stream.native_handle(), SIOCOUTQ, &queued) != 0 || queued < 0) return std::nullopt;
  return static_cast<std::uint64_t>(queued);
}

// Fails when the printer has reset or closed the connection.
Outcome<void> connection_intact(NetworkTransport& t) {
  pollfd ready{t.stream->native_handle(), POLLOUT, 0};
  if (::poll(&ready, 1, 0) <= 0 || (ready.revents & (POLLERR | POLLHUP)) == 0) return {};
  int error = 0;
  socklen_t length = sizeof error;
  ::getsockopt(t.stream->native_handle(), SOL_SOCKET, SO_ERROR, &error, &length);
  const std::error_code ec(error != 0 ? error : ECONNRESET, asio::error::get_system_category());
  if (is_hang_up(ec)) t.closed_by_printer = true;
  return PrinterError::io(asio_text(ec));
}

asio::awaitable<Outcome<void>> network_wait_sent(NetworkTransport& t, milliseconds limit) {
  if (!t.stream) co_return Outcome<void>();
  auto stream = t.stream;
  asio::steady_timer timer(stream->get_executor());
  using clock = std::chrono::steady_clock;
  std::optional<std::uint64_t> last;
  auto progress = clock::now();
  auto pause = milliseconds(1);
  for (;;) {
    const auto unsent = unsent_bytes(*stream);
    if (!unsent || *unsent == 0) co_return Outcome<void>();
    if (auto intact = connection_intact(t); !intact) co_return intact;
    // The limit counts from the last byte the printer took: a slow printer
    // that keeps taking bytes is still printing.
    const auto now = clock::now();
    if (!last || *unsent < *last) {
      last = unsent;
      progress = now;
      pause = milliseconds(1);
    }
    const auto idle = std::chrono::duration_cast<milliseconds>(now - progress);
    if (idle >= limit) co_return PrinterError::timeout();
    timer.expires_after(std::min(pause, limit - idle));
    co_await timer.async_wait(tuple_awaitable);
    pause = std::min(pause * 2, milliseconds(50));
  }
}

// The serial port lives on the blocking pool while a write or read has it;
// it is put back only when the work finished.
struct SerialOutcome {
  std::optional<SerialPort> port;
  std::optional<PrinterError> error;
  std::uint8_t byte = 0;
};

SerialOutcome joined(PrinterError e) { return SerialOutcome{std::nullopt, std::move(e), 0}; }

}  // namespace

asio::awaitable<Outcome<void>> transport_write(asio::thread_pool& blocking, Transport& transport,
                                               std::span<const std::uint8_t> bytes) {
  const auto failed = [](PrinterError e) { return Outcome<void>(std::move(e)); };
  std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
  if (auto* t = std::get_if<NetworkTransport>(&transport)) co_return co_await network_write(*t, bytes);
  if (auto* t = std::get_if<BleLinkTransport>(&transport)) {
    if (!t->link) co_return PrinterError::connection_failed("BLE link already handed back");
    co_return co_await t->link->write(bytes, t->acknowledged);
  }
  if (auto* t = std::get_if<SerialTransport>(&transport)) {
    if (!t->port) co_return PrinterError::connection_failed("Serial port already closed");
    auto work = [port = std::make_shared<SerialPort>(std::move(*t->port)), copy = std::move(copy)]() {
      SerialOutcome out;
      if (auto written = port->write_all(copy); !written) out.error = written.error();
      out.port.emplace(std::move(*port));
      return out;
    };
    t->port.reset();
    SerialOutcome out = co_await on_blocking_pool<SerialOutcome>(blocking, std::move(work), joined);
    if (out.port) t->port = std::move(out.port);
    if (out.error) co_return *out.error;
    co_return Outcome<void>();
  }
  if (auto* t = std::get_if<SystemTransport>(&transport)) {
    auto work = [queue = t->queue_name, copy = std::move(copy)]() { return spooler_write_raw(queue, copy); };
    co_return co_await on_blocking_pool<Outcome<void>>(blocking, std::move(work), failed);
  }
  if (auto* t = std::get_if<UsbPrintTransport>(&transport)) {
    if (!t->handle) co_return PrinterError::connection_failed("USB printer already closed");
    auto* handle = &*t->handle;  // stays in the transport; the caller awaits the work
    auto work = [handle, copy = std::move(copy)]() { return handle->write_all(copy); };
    co_return co_await on_blocking_pool<Outcome<void>>(blocking, std::move(work), failed);
  }
  auto& usb = std::get<UsbTransport>(transport);
  auto work = [claim = usb.interface, endpoint = usb.out_endpoint, copy = std::move(copy)]() mutable {
    auto moved = claim->bulk(endpoint, copy.data(), copy.size(), usb_write_limit_ms);
    if (!moved) return Outcome<void>(moved.error());
    return Outcome<void>();
  };
  co_return co_await on_blocking_pool<Outcome<void>>(blocking, std::move(work), failed);
}

asio::awaitable<Outcome<void>> transport_wait_sent(Transport& transport, milliseconds limit) {
  if (auto* t = std::get_if<NetworkTransport>(&transport)) co_return co_await network_wait_sent(*t, limit);
  co_return Outcome<void>();
}

std::optional<BytesTaken> transport_bytes_taken(const Transport& transport) {
  if (const auto* t = std::get_if<BleLinkTransport>(&transport)) return BytesTaken{t->acknowledged, false};
  const auto* t = std::get_if<NetworkTransport>(&transport);
  if (!t) return std::nullopt;
  if (!t->stream) return BytesTaken{0, true};
  if (const auto acknowledged = tcp_bytes_acknowledged(t->stream->native_handle()))
    return BytesTaken{std::min(*acknowledged, t->written), true};
  const auto unsent = unsent_bytes(*t->stream);
  if (!unsent) return std::nullopt;
  return BytesTaken{t->written - std::min(*unsent, t->written), true};
}

bool transport_closed_by_printer(const Transport& transport) {
  const auto* t = std::get_if<NetworkTransport>(&transport);
  return t && t->closed_by_printer;
}

asio::awaitable<Outcome<std::uint8_t>> transport_read(asio::thread_pool& blocking, Transport& transport,
                                                      std::uint64_t limit_ms) {
  using Byte = Outcome<std::uint8_t>;
  const auto failed = [](PrinterError e) { return Byte(std::move(e)); };
  if (auto* t = std::get_if<NetworkTransport>(&transport)) co_return co_await network_read(*t, limit_ms);
  if (std::holds_alternative<SystemTransport>(transport)) co_return PrinterError::timeout();
  if (auto* t = std::get_if<BleLinkTransport>(&transport)) {
    if (!t->link) co_return PrinterError::connection_failed("BLE link already handed back");
    co_return co_await t->link->read_byte(limit_ms);
  }
  if (auto* t = std::get_if<SerialTransport>(&transport)) {
    if (!t->port) co_return PrinterError::connection_failed("Serial port already closed");
    auto work = [port = std::make_shared<SerialPort>(std::move(*t->port)), limit_ms]() {
      SerialOutcome out;
      auto byte = port->read_byte(limit_ms);
      if (byte) out.byte = *byte;
      else out.error = byte.error();
      out.port.emplace(std::move(*port));
      return out;
    };
    t->port.reset();
    SerialOutcome out = co_await on_blocking_pool<SerialOutcome>(blocking, std::move(work), joined);
    if (out.port) t->port = std::move(out.port);
    if (out.error) co_return *out.error;
    co_return out.byte;
  }
  if (auto* t = std::get_if<UsbPrintTransport>(&transport)) {
    if (!t->handle) co_return PrinterError::connection_failed("USB printer already closed");
    auto* handle = &*t->handle;
    co_return co_await on_blocking_pool<Byte>(
        blocking, [handle, limit_ms]() { return handle->read_byte(limit_ms); }, failed);
  }
  auto& usb = std::get<UsbTransport>(transport);
  if (usb.in_endpoint == 0) co_return PrinterError::connection_failed("No bulk IN endpoint available");
  auto work = [claim = usb.interface, endpoint = usb.in_endpoint, limit_ms]() {
    std::uint8_t byte = 0;
    auto moved = claim->bulk(endpoint, &byte, 1, static_cast<unsigned>(std::min<std::uint64_t>(limit_ms, 0xFFFFFFFFu)));
    if (!moved) return Byte(moved.error());
    if (*moved == 0) return Byte(PrinterError::timeout());
    return Byte(byte);
  };
  co_return co_await on_blocking_pool<Byte>(blocking, std::move(work), failed);
}

}  // namespace tivra::printing
