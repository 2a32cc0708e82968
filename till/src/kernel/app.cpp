/*
 * Owns the threads behind the till's background work and stops them in a fixed order, and gives
 * the app its way to the shell's windows, events and main thread. Copies of an App share one core.
 */
#include "kernel/app.h"

#include <future>

namespace tivra::till {

Runtime::Runtime(unsigned async_workers, unsigned blocking_threads)
    : work_(asio::make_work_guard(io_)), blocking_(blocking_threads) {
  for (unsigned i = 0; i < async_workers; ++i) workers_.emplace_back([this] { io_.run(); });
}

Runtime::~Runtime() { stop(); }

// Must not be called from a worker, since it joins them. A second call, such as the destructor's,
// does nothing.
void Runtime::stop() {
  if (stopped_) return;
  stopped_ = true;
  stopping_ = true;
  work_.reset();
  io_.stop();
  for (auto& t : workers_) t.join();
  blocking_.stop();
  blocking_.join();
  // The pool's last work may have queued its answer on the stopped context,
  // so the pool's queue goes first.
  blocking_.shutdown();
  io_.shutdown();
}

App::App(std::shared_ptr<Shell> shell, std::shared_ptr<Runtime> runtime) : core_(std::make_shared<Core>()) {
  core_->shell = std::move(shell);
  core_->runtime = std::move(runtime);
}

Result<void> App::emit(std::string_view event, std::string payload_json) const {
  return core_->shell->emit(event, std::move(payload_json));
}

void App::post_main(std::function<void()> task) const { core_->shell->post_main(std::move(task)); }

bool App::on_main_thread() const { return core_->shell->on_main_thread(); }

Result<void> App::run_on_main(std::function<Result<void>()> task) const {
  // Posting from the main thread and then waiting would block the very thread that has to run the
  // task.
  if (on_main_thread()) return task();
  auto promise = std::make_shared<std::promise<Result<void>>>();
  auto future = promise->get_future();
  post_main([promise, task = std::move(task)] { promise->set_value(task()); });
  return future.get();
}

std::shared_ptr<Window> App::window(std::string_view label) const { return core_->shell->window(label); }

}  // namespace tivra::till
