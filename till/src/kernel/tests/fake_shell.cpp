/*
 * Implements the fake shell's main-thread queue, windows and event record, and the test
 * application that drives commands over them. Work posted from any thread waits in a queue until
 * the test's thread pumps it. TestApp::call closes the loop: it dispatches a command, has the
 * reply posted to that queue, and pumps until the reply has run or time is up.
 */
#include "kernel/tests/fake_shell.h"

#include <atomic>

namespace tivra::till::testing {

Result<void> FakeWindow::set_zoom(double factor) {
  // A forced failure returns before the zoom or the call list changes, so a test can tell a
  // refused zoom from an applied one.
  if (!zoom_error.empty()) return error(zoom_error);
  zoom = factor;
  calls.push_back("set_zoom");
  return {};
}

FakeShell::FakeShell() : main_id_(std::this_thread::get_id()) {}

void FakeShell::post_main(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  posted_.notify_all();
}

Result<void> FakeShell::emit(std::string_view event, std::string payload_json) {
  std::lock_guard lock(mutex_);
  events_.push_back({std::string(event), std::move(payload_json)});
  return {};
}

std::shared_ptr<Window> FakeShell::window(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

std::shared_ptr<FakeWindow> FakeShell::add_window(std::string label) {
  auto w = std::make_shared<FakeWindow>(label);
  std::lock_guard lock(mutex_);
  windows_[label] = w;
  return w;
}

void FakeShell::remove_window(const std::string& label) {
  std::lock_guard lock(mutex_);
  windows_.erase(label);
}

void FakeShell::pump(std::chrono::milliseconds wait) {
  std::deque<std::function<void()>> ready;
  {
    std::unique_lock lock(mutex_);
    if (tasks_.empty() && wait.count() > 0) posted_.wait_for(lock, wait, [&] { return !tasks_.empty(); });
    // The queue is taken whole and run after the lock is released, because a task may post or
    // emit, which locks the same mutex. What it posts waits for the next pump.
    ready.swap(tasks_);
  }
  for (auto& task : ready) task();
}

std::vector<Event> FakeShell::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

TestApp::TestApp()
    : shell(std::make_shared<FakeShell>()), runtime(std::make_shared<Runtime>(2, 4)), app(shell, runtime) {
  events->join(app);
}

TestApp::~TestApp() { runtime->stop(); }

Answer TestApp::call(const CommandTable& table, std::string command, std::string args_json, std::string window,
                     std::chrono::milliseconds timeout, PageGone page_gone) {
  auto parsed = json::parse(args_json);
  if (!parsed.ok())
    return Answer::failure(command_code::invalid_args, "bad test arguments: " + parsed.error().message());
  // Shared with the reply and not kept on the stack: after a timeout this function has returned,
  // but a late reply may still write here.
  auto done = std::make_shared<std::atomic<bool>>(false);
  auto answer = std::make_shared<Answer>();
  auto mutex = std::make_shared<std::mutex>();
  // The answer is handed over through the main-thread queue, as the real
  // shells settle a page's promise on the main thread.
  Reply reply = [this, done, answer, mutex](Answer a) {
    shell->post_main([done, answer, mutex, a = std::move(a)] {
      std::lock_guard lock(*mutex);
      *answer = a;
      // Set last, so the waiting loop can't see the call as done before the answer is stored.
      done->store(true);
    });
  };
  dispatch_command(app, table, Invoke{std::move(command), std::move(*parsed), std::move(window), std::move(page_gone)},
                   reply);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done->load()) {
    if (std::chrono::steady_clock::now() > deadline) return Answer::failure(command_code::failed, "timed out");
    shell->pump(std::chrono::milliseconds(5));
  }
  std::lock_guard lock(*mutex);
  return *answer;
}

}  // namespace tivra::till::testing
