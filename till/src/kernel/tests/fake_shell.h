// A shell stand-in for tests of commands: the test's own thread is the main
// thread (tasks posted to it run when the test pumps), events are recorded,
// and windows are fakes whose operations can be made to fail.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "kernel/app.h"
#include "kernel/dispatcher.h"
#include "kernel/services.h"

namespace tivra::till::testing {

class FakeWindow : public Window {
 public:
  explicit FakeWindow(std::string label) : label_(std::move(label)) {}
  std::string label() const override { return label_; }
  Result<void> set_zoom(double factor) override;
  Result<void> unminimize() override {
    calls.push_back("unminimize");
    return {};
  }
  Result<void> show() override {
    calls.push_back("show");
    return {};
  }
  Result<void> set_focus() override {
    calls.push_back("set_focus");
    return {};
  }
  Result<void> eval(const std::string& script) override {
    calls.push_back("eval:" + script);
    return {};
  }

  double zoom = 1.0;
  std::string zoom_error;  // when set, set_zoom fails with it
  std::vector<std::string> calls;

 private:
  std::string label_;
};

struct Event {
  std::string name;
  std::string payload;
};

class FakeShell : public Shell {
 public:
  FakeShell();
  void post_main(std::function<void()> task) override;
  bool on_main_thread() const override { return std::this_thread::get_id() == main_id_; }
  Result<void> emit(std::string_view event, std::string payload_json) override;
  std::shared_ptr<Window> window(std::string_view label) override;

  std::shared_ptr<FakeWindow> add_window(std::string label);
  void remove_window(const std::string& label);
  // Runs the tasks posted to the main thread; waits up to `wait` for one.
  void pump(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
  std::vector<Event> events() const;

 private:
  std::thread::id main_id_;
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
  std::vector<Event> events_;
  std::map<std::string, std::shared_ptr<FakeWindow>, std::less<>> windows_;
};

// An application over a FakeShell and a small runtime.
struct TestApp {
  TestApp();
  // Stops the runtime, as the till does before it ends: a job still on the
  // pool may hold the last handle to the application, and the runtime must
  // not end on one of its own threads.
  ~TestApp();
  TestApp(const TestApp&) = delete;
  TestApp& operator=(const TestApp&) = delete;
  std::shared_ptr<FakeShell> shell;
  std::shared_ptr<Runtime> runtime;
  App app;
  std::shared_ptr<PageEvents> events = std::make_shared<PageEvents>();  // joined to `app`

  // What the start-up hands a subsystem: this runtime, the fake shell's events.
  Services services() const { return services_of(*runtime, events); }

  // Dispatches one call from `window` and pumps the main thread until it is
  // answered (or `timeout` passes: then the answer is a failure "timed out").
  // `page_gone` stands for the calling page's presence.
  Answer call(const CommandTable& table, std::string command, std::string args_json = "{}", std::string window = "main",
              std::chrono::milliseconds timeout = std::chrono::seconds(10), PageGone page_gone = nullptr);
};

}  // namespace tivra::till::testing
