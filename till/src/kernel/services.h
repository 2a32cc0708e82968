// What a subsystem's background work runs on and tells the pages through,
// handed to it at start-up instead of the application handle: the
// asynchronous runtime's executor (where its tasks run and post their
// answers), the blocking pool, and the sending end of the pages' events.
// The shell, and with it the application, exists only once the commands are
// registered, so the events go through PageEvents, which the setup joins to
// the application.
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/thread_pool.hpp>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "kernel/app.h"

namespace tivra::till {

// Sends an event with a JSON payload to every page that listens; a failed
// send changes nothing for the sender.
using EmitEvent = std::function<void(std::string_view event, std::string payload_json)>;

// The pages' events for states made before the shell. An event sent before
// join, or once the application has gone, is dropped. Any thread may emit.
class PageEvents {
 public:
  void join(const App& app);
  void emit(std::string_view event, std::string payload_json) const;

 private:
  mutable std::mutex mutex_;
  WeakApp app_;
};

struct Services {
  asio::any_io_executor executor;
  // The runtime's pool, which outlives every state made from it.
  asio::thread_pool* blocking = nullptr;
  EmitEvent emit;
};

// The services of `runtime`, telling the pages through `events`.
Services services_of(Runtime& runtime, std::shared_ptr<PageEvents> events);

}  // namespace tivra::till
