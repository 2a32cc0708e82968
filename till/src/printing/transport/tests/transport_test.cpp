// The transports against real peers on this machine: TCP listeners on
// loopback, pseudo-terminals for serial ports and, behind a fixture sysfs
// tree, for the kernel printer driver's device file.
#include "printing/transport/transport.h"

#include <arpa/inet.h>
#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "printing/transport/discovery.h"
#include "printing/transport/tests/fake_usb_tree.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/private_cupsd.h"
#include "tests/support/task_runner.h"

namespace tivra::printing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using Runner = tivra::testing::TaskRunner;

template <class T>
std::string error_text(const Outcome<T>& r) {
  return r ? "ok" : r.error().message();
}

// A loopback listener on a free port; `backlog` 0 and filled makes connects hang.
struct Listener {
  explicit Listener(int backlog = 16) {
    auto listener = tivra::testing::listen_on_loopback(backlog);
    fd = std::move(listener.fd);
    port = listener.port;
  }
  int accept_one(int wait_ms = 5000) {
    pollfd p{fd.get(), POLLIN, 0};
    if (::poll(&p, 1, wait_ms) <= 0) return -1;
    return ::accept4(fd.get(), nullptr, nullptr, SOCK_CLOEXEC);
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port); }
  platform::UniqueFd fd;
  int port;
};

std::string read_all(int fd, std::size_t want, int wait_ms = 5000) {
  std::string out;
  char buf[65536];
  const auto end = Clock::now() + std::chrono::milliseconds(wait_ms);
  while (out.size() < want && Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

Transport open_ok(const PrinterConfig& config) {
  auto t = open_transport(config);
  if (!t) ADD_FAILURE() << t.error().message();
  return std::move(t).value();
}

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

TEST(NetworkTransport, BytesArriveExactlyAndStatusByteIsRead) {
  Runner r;
  Listener listener;
  Transport t = open_ok({ConnectionType::network, listener.address()});
  std::string job(10'000, '\0');
  for (std::size_t i = 0; i < job.size(); ++i) job[i] = static_cast<char>(i * 7);
  std::thread peer([&] {
    const int c = listener.accept_one();
    EXPECT_EQ(read_all(c, job.size()), job);
    const char status = 0x12;
    ::write(c, &status, 1);
    ::close(c);
  });
  EXPECT_EQ(error_text(r.run(transport_write(r.blocking, t, bytes_of(job)))), "ok");
  auto byte = r.run(transport_read(r.blocking, t, 2000));
  ASSERT_EQ(error_text(byte), "ok");
  EXPECT_EQ(*byte, 0x12);
  peer.join();
  // The peer has gone: the stream stays, and each later read reports it.
  EXPECT_EQ(error_text(r.run(transport_read(r.blocking, t, 500))), "IO error: early eof");
  EXPECT_EQ(error_text(r.run(transport_read(r.blocking, t, 500))), "IO error: early eof");
  transport_close(t);
  transport_close(t);
}

// The till's runtime has several threads: a read's limit that runs out on
// one of them while the read starts its wait on another must still end that
// wait. Limits of 0 and 1 ms run out around the start of each wait; a peer
// that accepts and never answers leaves the limit as the only way out, so a
// lost cancel hangs the test instead of passing it.
TEST(NetworkTransport, AReadLimitEndsTheWaitWhicheverThreadItRunsOutOn) {
  Runner r(4);
  Listener listener;
  int peer = -1;
  std::thread accept([&] { peer = listener.accept_one(); });
  Transport t = open_ok({ConnectionType::network, listener.address()});
  ASSERT_EQ(error_text(r.run(network_transport_connect(std::get<NetworkTransport>(t)))), "ok");
  accept.join();
  for (int i = 0; i < 400; ++i)
    ASSERT_EQ(error_text(r.run(transport_read(r.blocking, t, i % 2))), "Timeout waiting for printer response")
        << "read " << i;
  // The stream stays usable after its limits ran out.
  EXPECT_EQ(error_text(r.run(transport_write(r.blocking, t, bytes_of("after")))), "ok");
  EXPECT_EQ(read_all(peer, 5), "after");
  transport_close(t);
  ::close(peer);
}

TEST(NetworkTransport, ConnectFailuresAndTimeLimits) {
  Runner r;
  {
    // Nothing listens: refused.
    Listener gone;
    const std::string address = gone.address();
    gone.fd.reset(::socket(AF_INET, SOCK_STREAM, 0));
    Transport t = open_ok({ConnectionType::network, address});
    const auto e = r.run(transport_write(r.blocking, t, bytes_of("x")));
    EXPECT_TRUE(error_text(e).starts_with("IO error: Connection refused")) << error_text(e);
  }
  {
    // A listener whose queue is full never completes a connect: 3 s limit.
    Listener full(0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
      const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<std::uint16_t>(full.port));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
      fillers.push_back(s);
    }
    Transport t = open_ok({ConnectionType::network, full.address()});
    const auto start = Clock::now();
    EXPECT_EQ(error_text(r.run(transport_write(r.blocking, t, bytes_of("x")))), "Timeout waiting for printer response");
    const auto took = Clock::now() - start;
    // It waits the connect limit and then gives up; the upper bound only
    // tells giving up from hanging, and leaves a loaded machine its delays.
    EXPECT_GE(took, std::chrono::milliseconds(2900));
    EXPECT_LT(took, std::chrono::seconds(30));
    for (int s : fillers) ::close(s);
  }
  {
    // A peer that never reads: the write gives up after 5 s.
    Listener slow;
    Transport t = open_ok({ConnectionType::network, slow.address()});
    int peer = -1;
    std::thread accept([&] { peer = slow.accept_one(); });
    const std::vector<std::uint8_t> huge(64 * 1024 * 1024, 0x55);
    const auto start = Clock::now();
    EXPECT_EQ(error_text(r.run(transport_write(r.blocking, t, huge))), "Timeout waiting for printer response");
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(4900));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
    accept.join();
    ::close(peer);
  }
  auto bad = open_transport({ConnectionType::network, " : "});
  EXPECT_EQ(error_text(bad), "Configuration error: Malformed network address ' : ': expected HOST or HOST:PORT");
}

TEST(SerialTransport, PseudoTerminalCarriesJobAndStatus) {
  Runner r;
  int master = -1, slave = -1;
  char name[256];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  Transport t = open_ok({ConnectionType::serial, name, PaperWidth::mm80, 115200, 1});
  const std::string job = "\x1b@hello serial\n";
  std::string got;
  std::thread reader([&] { got = read_all(master, job.size()); });
  EXPECT_EQ(error_text(r.run(transport_write(r.blocking, t, bytes_of(job)))), "ok");
  reader.join();
  EXPECT_EQ(got, job);
  EXPECT_EQ(error_text(r.run(transport_read(r.blocking, t, 50))), "Timeout waiting for printer response");
  const char status = 0x16;
  ::write(master, &status, 1);
  auto byte = r.run(transport_read(r.blocking, t, 2000));
  ASSERT_EQ(error_text(byte), "ok");
  EXPECT_EQ(*byte, 0x16);
  // A short read limit does not shorten the writes after it.
  std::thread more([&] { read_all(master, 4); });
  EXPECT_EQ(error_text(r.run(transport_write(r.blocking, t, bytes_of("more")))), "ok");
  more.join();
  transport_close(t);
  EXPECT_EQ(error_text(r.run(transport_write(r.blocking, t, bytes_of("x")))),
            "Connection failed: Serial port already closed");
  ::close(master);
  ::close(slave);
}

TEST(SerialTransport, OnlyTerminalDevicesOpen) {
  const fs::path file = fs::temp_directory_path() / ("tivra-not-a-port-" + std::to_string(::getpid()));
  std::ofstream(file) << "x";
  EXPECT_EQ(error_text(open_transport({ConnectionType::serial, file.string()})),
            "Serial port error: " + file.string() + " is not a serial port");
  EXPECT_EQ(error_text(open_transport({ConnectionType::serial, "/dev/null"})),
            "Serial port error: /dev/null is not a serial port");
  EXPECT_TRUE(error_text(open_transport({ConnectionType::bluetoothSpp, "/nonexistent/rfcomm0"}))
                  .starts_with("Serial port error: /nonexistent/rfcomm0: No such file"));
  fs::remove(file);
}

TEST(Transport, SystemAndBluetoothLeRules) {
  Runner r;
  auto ble = open_transport({ConnectionType::bluetoothLe, "anything"});
  EXPECT_EQ(error_text(ble), "BLE error: BLE printer anything is not connected; connect it first");
  struct Case {
    const char* address;
    const char* queue;
  };
  for (const Case& c :
       {Case{"system:Kitchen", "Kitchen"}, Case{"System:Kitchen", "System:Kitchen"}, Case{"system:", ""}}) {
    Transport t = open_ok({ConnectionType::system, c.address});
    EXPECT_EQ(std::get<SystemTransport>(t).queue_name, c.queue);
  }
  Transport t = open_ok({ConnectionType::system, "system:Kitchen"});
  // A limit of a minute, answered without waiting for any of it.
  const auto start = Clock::now();
  EXPECT_EQ(error_text(r.run(transport_read(r.blocking, t, 60'000))), "Timeout waiting for printer response");
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
}

TEST(UsbPrintTransport, KernelPrinterDeviceFileCarriesTheJob) {
  Runner r;
  FakeUsbTree tree;
  auto listed = enumerate_usb_devices();
  ASSERT_EQ(error_text(listed), "ok");
  const auto& devices = *listed;
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_TRUE(uses_usbprint_driver(devices[0]));
  EXPECT_EQ(devices[0].info.product, "TM-T20II");
  Transport t = open_ok({ConnectionType::usb, "04B8:0E15:X1"});
  ASSERT_TRUE(std::holds_alternative<UsbPrintTransport>(t));
  const std::string job = "\x1b@receipt bytes";
  EXPECT_EQ(error_text(r.run(transport_write(r.blocking, t, bytes_of(job)))), "ok");
  EXPECT_EQ(read_all(tree.master, job.size()), job);
  const auto start = Clock::now();
  EXPECT_EQ(error_text(r.run(transport_read(r.blocking, t, 100))), "Timeout waiting for printer response");
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));  // gives up rather than hangs
  transport_close(t);
  EXPECT_EQ(error_text(r.run(transport_write(r.blocking, t, bytes_of("x")))),
            "Connection failed: USB printer already closed");
  auto missing = open_transport({ConnectionType::usb, "1504:0006"});
  EXPECT_TRUE(
      error_text(missing).starts_with("Printer not found: USB device 1504:0006 is not attached. 1 USB device(s) "
                                      "enumerated: 04B8:0E15 (TM-T20II)."))
      << error_text(missing);
}

}  // namespace
}  // namespace tivra::printing
