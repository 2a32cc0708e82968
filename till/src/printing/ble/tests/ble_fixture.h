// What the Bluetooth LE tests share: the BlueZ stand-in on its private bus,
// the test clock, a runtime to run one operation to its end, and a bounded
// wait for a condition that a task or the bus brings about.
#pragma once

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#include "kernel/app.h"
#include "kernel/tests/fake_shell.h"
#include "printing/ble/ble_adapter.h"
#include "printing/ble/tests/private_bluez.h"
#include "printing/ble/tests/test_ble_clock.h"
#include "printing/commands/ble_commands.h"

namespace tivra::printing::testing {

inline const std::string print_service = "0000ff00-0000-1000-8000-00805f9b34fb";
inline const std::string printer_a = "00:11:22:AA:BB:01";
inline const std::string printer_b = "00:11:22:AA:BB:02";

// Polls `condition` until it holds or `within` has passed.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds within = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

struct BleFixture {
  PrivateBluez bluez;
  std::shared_ptr<TestBleClock> clock = std::make_shared<TestBleClock>();
  std::shared_ptr<BleAdapterState> adapter = std::make_shared<BleAdapterState>(bluez.address(), clock);
  till::Runtime runtime{2, 2};

  explicit BleFixture(const std::string& parameters = R"({"adapters":["hci0"]})") : bluez(parameters) {}

  // Runs `operation` on the runtime and waits for its end (at most 60 s).
  // An answer travels in an optional: co_spawn makes an empty answer for an
  // operation that throws, and an Outcome has none.
  template <class T>
  T run(asio::awaitable<T> operation) {
    if constexpr (std::is_void_v<T>) {
      finish(asio::co_spawn(runtime.async(), std::move(operation), asio::use_future)).get();
    } else {
      auto kept = [](asio::awaitable<T> op) -> asio::awaitable<std::optional<T>> { co_return co_await std::move(op); };
      return *finish(asio::co_spawn(runtime.async(), kept(std::move(operation)), asio::use_future)).get();
    }
  }
  template <class F>
  static F finish(F done) {
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
      throw std::runtime_error("the operation did not end");
    return done;
  }
};

// The Bluetooth LE states and commands in a test application, with every
// keep-alive check held until the test lets it pass. Ends what a test left
// running: the link and its keep-alive.
struct BleAppFixture : BleFixture {
  till::testing::TestApp t;
  till::CommandTable table;
  std::shared_ptr<BleConnectionManager> connections = std::make_shared<BleConnectionManager>();

  explicit BleAppFixture(const std::string& parameters) : BleFixture(parameters) {
    clock->hold(BlePause::keep_alive);
    lend_ble_links_from(connections);
    register_ble_commands(table, adapter, connections, t.services());
  }
  ~BleAppFixture() {
    call("disconnect_ble_printer");
    eventually([&] { return clock->pending(BlePause::keep_alive) == 0; });
    // A task still ending (an older keep-alive closing its link) holds the
    // application; were it the last holder, it would end the runtime from
    // one of the runtime's own threads. The runtime stops here instead, as
    // the till's start-up stops it before the application goes.
    t.runtime->stop();
  }

  till::Answer call(const std::string& command, const std::string& args = "{}") {
    return t.call(table, command, args, "main", std::chrono::seconds(60));
  }
  // "null", or "failed: " and the error's text.
  std::string connect(const std::string& id, const std::string& name = "") {
    const std::string named = name.empty() ? "" : R"(,"deviceName":")" + name + R"(")";
    auto answer = call("connect_ble_printer", R"({"deviceId":")" + id + R"(")" + named + "}");
    return answer.ok ? answer.text : "failed: " + answer.text;
  }
};

}  // namespace tivra::printing::testing
