// The application handle: what every command, hook and background task of the
// till reaches through. It sends events to every page, runs work on the main
// thread, the asynchronous runtime and the blocking pool, and finds windows by
// label. Copies share one application. It holds no state of the subsystems:
// the start-up makes those once and hands each to the commands and hooks that
// use it.
#pragma once

#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/result.h"

namespace tivra::till {

// One web view of the till ("main", "customer-display", ...). Every method is
// called on the main thread.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;
  virtual Result<void> set_zoom(double factor) = 0;
  virtual Result<void> unminimize() = 0;
  virtual Result<void> show() = 0;
  virtual Result<void> set_focus() = 0;
  // Runs a script of the till's own (never text from a page) in the view.
  virtual Result<void> eval(const std::string& script) = 0;
};

// What the desktop shell (the window, or the browser bridge) offers.
class Shell {
 public:
  virtual ~Shell() = default;
  // Runs `task` on the main thread, soon; callable from any thread.
  virtual void post_main(std::function<void()> task) = 0;
  virtual bool on_main_thread() const = 0;
  // Sends an event with a JSON payload to every page that listens to it.
  // Callable from any thread.
  virtual Result<void> emit(std::string_view event, std::string payload_json) = 0;
  // The window with this label, or null. Main thread only.
  virtual std::shared_ptr<Window> window(std::string_view label) = 0;
};

// The threads that run commands: an asynchronous runtime (a few workers
// running one io_context) and a pool for blocking work.
class Runtime {
 public:
  explicit Runtime(unsigned async_workers = 4, unsigned blocking_threads = 8);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  asio::io_context& async() { return io_; }
  asio::thread_pool& blocking() { return blocking_; }
  // Stops accepting work and joins every thread. Work still running on the
  // pool sees stopping() first and is expected to end soon: the join waits
  // for it, and the till's process cannot end before. What is still queued
  // then (a command's frame waiting for its blocking work, work that never
  // started) is dropped without running: it may hold the application, which
  // holds this runtime, and would otherwise never be freed. The caller keeps
  // its own handle on the runtime across the call.
  void stop();
  bool stopping() const { return stopping_.load(); }

 private:
  // The contexts with their shutdown in reach, which destroys the queued
  // handlers; their destructors would do the same, but only once the
  // handlers no longer keep them alive.
  struct AsyncContext : asio::io_context {
    using asio::execution_context::shutdown;
  };
  struct BlockingPool : asio::thread_pool {
    using asio::execution_context::shutdown;
    using asio::thread_pool::thread_pool;
  };

  std::atomic<bool> stopping_{false};
  AsyncContext io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::vector<std::thread> workers_;
  BlockingPool blocking_;
  bool stopped_ = false;
};

class WeakApp;

class App {
 public:
  App(std::shared_ptr<Shell> shell, std::shared_ptr<Runtime> runtime);

  Result<void> emit(std::string_view event, std::string payload_json) const;
  void post_main(std::function<void()> task) const;
  bool on_main_thread() const;
  // Runs `task` on the main thread and waits for its result. Never call it
  // while holding a lock that the main thread may take.
  Result<void> run_on_main(std::function<Result<void>()> task) const;
  // Main thread only.
  std::shared_ptr<Window> window(std::string_view label) const;

  asio::io_context& async() const { return core_->runtime->async(); }
  asio::thread_pool& blocking() const { return core_->runtime->blocking(); }
  // Whether the till is shutting down: long work polls it and stops.
  bool stopping() const { return core_->runtime->stopping(); }
  Shell& shell() const { return *core_->shell; }

 private:
  friend class WeakApp;
  struct Core {
    std::shared_ptr<Shell> shell;
    std::shared_ptr<Runtime> runtime;
  };
  explicit App(std::shared_ptr<Core> core) : core_(std::move(core)) {}
  std::shared_ptr<Core> core_;
};

// A handle that does not keep the application alive: for state that must
// reach the application (to send events) but lives as long as whatever
// holds it, which may be longer.
class WeakApp {
 public:
  WeakApp() = default;
  WeakApp(const App& app) : core_(app.core_) {}  // NOLINT(google-explicit-constructor): a handle converts
  // The application while it still exists.
  std::optional<App> lock() const {
    auto core = core_.lock();
    if (!core) return std::nullopt;
    return App(std::move(core));
  }

 private:
  std::weak_ptr<App::Core> core_;
};

}  // namespace tivra::till
