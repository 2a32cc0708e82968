/*
 * Checks that different spellings of one device give one key, and that the lock behind the key
 * admits one holder at a time. The key tests call printer_lock_key directly. The lock tests spawn
 * coroutines on an io_context, run it on the test's own thread until they finish, and then look at
 * what they recorded. The mutexes outlive a test in the process-wide map, so each lock test uses
 * addresses of its own.
 */
#include "printing/printer_lock/printer_lock.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tivra::printing {
namespace {

PrinterConfig printer(ConnectionType type, std::string address) {
  PrinterConfig c;
  c.connectionType = type;
  c.address = std::move(address);
  return c;
}

TEST(PrinterLockKey, EverySpellingOfOneDeviceSharesAKey) {
  struct Case {
    ConnectionType type;
    const char* address;
    const char* key;
  };
  // Covers the fallbacks too: "printer-1" is no vendor and product pair and is only upper-cased,
  // while " : " trims to ":" and gets no default port.
  const Case cases[] = {
      {ConnectionType::usb, "04b8:0202", "usb:04B8:0202"},
      {ConnectionType::usb, "  4B8:202  ", "usb:04B8:0202"},
      {ConnectionType::usb, "04b8:0202:SER1", "usb:04B8:0202"},
      {ConnectionType::usb, "printer-1", "usb:PRINTER-1"},
      {ConnectionType::serial, "com3", "serial:COM3"},
      {ConnectionType::bluetoothSpp, "COM3", "serial:COM3"},
      {ConnectionType::network, "192.168.1.50", "net:192.168.1.50:9100"},
      {ConnectionType::network, "192.168.1.50:9100", "net:192.168.1.50:9100"},
      {ConnectionType::network, "Printer.Local", "net:printer.local:9100"},
      {ConnectionType::network, " : ", "net::"},
      {ConnectionType::bluetoothLe, "aa:bb:cc", "ble:AA:BB:CC"},
      {ConnectionType::system, "Front Desk", "system:Front Desk"},
      {ConnectionType::system, "system:Front Desk", "system:system:Front Desk"},
  };
  for (const auto& c : cases) EXPECT_EQ(printer_lock_key(printer(c.type, c.address)), c.key) << c.address;
}

TEST(PrinterLockKey, SerialLinksNameTheDeviceTheyLeadTo) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("tivra-lock-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "ttyUSB0") << "";
  // create_symlink fails if the name exists, so a link left by an earlier run goes first.
  fs::remove(dir / "by-id");
  fs::create_symlink(dir / "ttyUSB0", dir / "by-id");
  // One side goes through the link as serial, the other straight to the device as bluetoothSpp, so
  // this needs both the link resolving and the shared prefix.
  EXPECT_EQ(printer_lock_key(printer(ConnectionType::serial, (dir / "by-id").string())),
            printer_lock_key(printer(ConnectionType::bluetoothSpp, (dir / "ttyUSB0").string())));
  fs::remove_all(dir);
}

// Each task takes the lock of its printer, notes when it held it, and holds
// it across a short wait.
struct Trace {
  std::mutex mutex;
  std::vector<std::string> lines;
  void add(std::string s) {
    std::lock_guard l(mutex);
    lines.push_back(std::move(s));
  }
};

// `config` and `trace` are references held across suspensions, so the caller's objects must
// outlive io.run(); `name` is copied into the coroutine.
asio::awaitable<void> hold(const PrinterConfig& config, std::string name, Trace& trace) {
  auto guard = co_await lock_printer(config);
  trace.add(name + "+");
  // Suspends with the lock held, which lets the other tasks run and ask for it meanwhile.
  asio::steady_timer timer(co_await asio::this_coro::executor, std::chrono::milliseconds(30));
  co_await timer.async_wait(asio::use_awaitable);
  // Noted before the guard is dropped at the end of the body, so the next holder's "+" cannot come
  // ahead of this "-".
  trace.add(name + "-");
}

TEST(PrinterLock, OnePrinterAtATimeInArrivalOrderTwoPrintersSideBySide) {
  asio::io_context io;
  Trace trace;
  const auto a = printer(ConnectionType::network, "10.0.0.1");
  const auto a_again = printer(ConnectionType::network, "10.0.0.1:9100");
  const auto b = printer(ConnectionType::network, "10.0.0.2");
  asio::co_spawn(io, hold(a, "a1", trace), asio::detached);
  asio::co_spawn(io, hold(a_again, "a2", trace), asio::detached);
  asio::co_spawn(io, hold(a, "a3", trace), asio::detached);
  asio::co_spawn(io, hold(b, "b", trace), asio::detached);
  io.run();
  std::vector<std::string> only_a;
  // Where b's lines fall among these depends on timing, so only the order of the a tasks is
  // compared exactly.
  for (auto& l : trace.lines)
    if (l[0] == 'a') only_a.push_back(l);
  EXPECT_EQ(only_a, (std::vector<std::string>{"a1+", "a1-", "a2+", "a2-", "a3+", "a3-"}));
  // b ran while a1 held its own printer.
  auto pos = [&](const std::string& s) {
    return std::find(trace.lines.begin(), trace.lines.end(), s) - trace.lines.begin();
  };
  // If both addresses shared a lock, b would wait behind all three a tasks and "b+" would come
  // after "a1-".
  EXPECT_LT(pos("b+"), pos("a1-"));
}

TEST(PrinterLock, ReleasedWhenTheHolderFails) {
  asio::io_context io;
  const auto a = printer(ConnectionType::network, "10.0.0.9");
  bool second = false;
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        auto guard = co_await lock_printer(a);
        // Unwinding destroys `guard`, and that alone gives the lock back; nothing here calls
        // release().
        throw std::runtime_error("job broke");
      },
      [](std::exception_ptr) {});
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        auto guard = co_await lock_printer(a);
        // Reached only if the failed task's lock was passed on or freed.
        second = true;
      },
      asio::detached);
  io.run();
  EXPECT_TRUE(second);
}

}  // namespace
}  // namespace tivra::printing
