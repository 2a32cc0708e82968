/*
 * Watches one printer in the background and tells the pages when its status changes. A monitor
 * task loops on its own strand: it waits, checks the printer under its lock, stores and announces
 * a changed status, and picks the next delay from the result. The commands start, stop and read
 * the monitor under one asynchronous mutex. They share with the task only the last status, behind
 * a reader-writer lock, and a stop signal that can cut a wait short. Starting again stops the
 * former task first.
 */
#include "printing/commands/status_monitor.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include "core/json_write.h"
#include "printing/jobs/print_timing.h"
#include "printing/printer_lock/printer_lock.h"
#include "printing/record_args/record_args.h"
#include "printing/status/status_query.h"

namespace tivra::printing {
namespace {

struct MonitorTask {
  till::Services services;
  PrinterConfig config;
  std::chrono::milliseconds base_interval;
  // Shared with the `StatusMonitor` that started the task, so both stay valid for a task still
  // finishing a check after the monitor was dropped.
  std::shared_ptr<SharedStatus> status;
  std::shared_ptr<MonitorStop> stop;
  std::shared_ptr<const PrintTiming> timing;
};

// Waits `delay`, or less when the stop signal comes first; true when stopped.
asio::awaitable<bool> wait_or_stop(MonitorTask& task, std::chrono::milliseconds delay) {
  if (task.timing->on_wait) task.timing->on_wait("monitor", delay);
  auto timer = std::make_shared<asio::steady_timer>(co_await asio::this_coro::executor, scaled(*task.timing, delay));
  auto executor = timer->get_executor();
  std::weak_ptr<asio::steady_timer> weak = timer;
  // A stop may come from another thread, and a timer may not be touched from two at once, so the
  // cancel is posted to the timer's own executor. The weak pointer makes a wake that arrives after
  // the wait harmless.
  task.stop->set_wake([executor, weak] {
    asio::post(executor, [weak] {
      if (auto t = weak.lock()) t->cancel();
    });
  });
  // Checked after the wake is set, so no stop is missed: an earlier one is seen here, and a later
  // one posts its cancel, which on this strand runs only once the coroutine is suspended in the
  // wait.
  if (!task.stop->stopped()) {
    std::error_code ec;
    // A cancelled wait ends with an error code instead of an exception. The code is not read,
    // because the stop flag alone decides the result.
    co_await timer->async_wait(asio::redirect_error(asio::use_awaitable, ec));
  }
  task.stop->set_wake(nullptr);
  co_return task.stop->stopped();
}

// Gives a status in every handled case: a transport that cannot be opened or a query that fails
// counts as unreachable, not as an error. The lock is held until the return, so the check does not
// mix with a print that takes the same lock.
asio::awaitable<PrinterStatus> check_printer(MonitorTask& task) {
  auto& pool = *task.services.blocking;
  AsyncGuard printer = co_await lock_printer(task.config);
  auto opened = co_await open_transport_on_pool(pool, task.config);
  if (!opened) co_return unreachable_status(task.timing->now());
  Transport transport = std::move(opened).value();
  const auto reply_limit = static_cast<std::uint64_t>(task.timing->status_reply_limit.count());
  auto queried = co_await query_printer_status(pool, transport, task.timing->now(), reply_limit);
  transport_close(transport);
  if (queried) co_return *queried;
  co_return unreachable_status(task.timing->now());
}

void publish(MonitorTask& task, const PrinterStatus& next) {
  PrinterStatus previous;
  {
    std::shared_lock read(task.status->mutex);
    previous = task.status->value;
  }
  // An unchanged status is neither stored nor announced.
  if (next == previous) return;
  auto alerts = diff_status_alerts(previous, next);
  {
    std::unique_lock write(task.status->mutex);
    // Stored before the events go out, so a page that reacts to one by calling
    // `get_printer_status` already reads the new status. The status lock is released before
    // emitting.
    task.status->value = next;
  }
  std::string payload;
  write_printer_status(next, payload);
  task.services.emit("printer-status-changed", std::move(payload));
  for (const auto& alert : alerts) task.services.emit("printer-alert", write_printer_alert(alert));
}

asio::awaitable<void> status_monitor_task(std::shared_ptr<MonitorTask> task) {
  auto delay = task->base_interval;
  for (;;) {
    // The wait comes first, so the first check happens one base interval after the start, not at
    // once.
    if (co_await wait_or_stop(*task, delay)) co_return;
    PrinterStatus next = co_await check_printer(*task);
    // Publishing goes through the stop signal, so that a check overtaken by a stop ends the task
    // instead of announcing its result.
    if (!task->stop->unless_stopped([&] { publish(*task, next); })) co_return;
    // Only an unreachable printer or an error flag shortens the delay; an open cover or missing
    // paper without such a flag keeps the base interval.
    const bool healthy = next.reachable && !next.recoverableError && !next.unrecoverableError;
    delay = healthy ? task->base_interval : monitor_fast_interval;
  }
}

}  // namespace

void MonitorStop::stop() {
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    // Copied under the lock but called outside it, so the callback cannot deadlock on this mutex.
    // The flag is set first, so a waiter that is woken finds it true.
    wake = wake_;
  }
  if (wake) wake();
}

void MonitorStop::set_wake(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
}

// Alerts mark transitions, not conditions: paper going from present to absent gives one
// `paper_out`, and a next check that still finds none gives nothing. One comparison can yield
// several alerts. `recoverableError` raises none, though it does speed up the monitor.
std::vector<PrinterAlert> diff_status_alerts(const PrinterStatus& previous, const PrinterStatus& next) {
  std::vector<PrinterAlert> alerts;
  if (previous.paperPresent && !next.paperPresent) alerts.push_back(alert_kind_text("paper_out"));
  if (!previous.paperNearEnd && next.paperNearEnd) alerts.push_back(alert_kind_text("paper_near_end"));
  if (!previous.coverOpen && next.coverOpen) alerts.push_back(alert_kind_text("cover_open"));
  if (previous.reachable && !next.reachable) alerts.push_back(alert_kind_text("unreachable"));
  if (!previous.reachable && next.reachable) alerts.push_back(alert_kind_text("reconnected"));
  if (!previous.cutterError && next.cutterError) alerts.push_back(alert_kind_text("cutter_error"));
  if (!previous.unrecoverableError && next.unrecoverableError) alerts.push_back(alert_kind_text("unrecoverable_error"));
  return alerts;
}

StatusMonitor new_printer_state() {
  StatusMonitor monitor;
  monitor.status = std::make_shared<SharedStatus>();
  monitor.status->value = PrinterStatus::never_measured();
  return monitor;
}

// The caller has to hold the lock that guards `monitor`, as `start_command` does. The status
// object is kept across restarts, so the new task compares its first check with the last status
// stored.
void start_status_monitor_task(StatusMonitor& monitor, const till::Services& services, const PrinterConfig& config,
                               std::chrono::milliseconds base_interval, std::shared_ptr<const PrintTiming> timing) {
  if (auto old = std::exchange(monitor.stop, nullptr)) old->stop();
  // Each task gets a fresh signal, since a stopped one is never set back.
  monitor.stop = std::make_shared<MonitorStop>();
  auto task = std::make_shared<MonitorTask>(
      MonitorTask{services, config, base_interval, monitor.status, monitor.stop, std::move(timing)});
  // One strand per task: its timer is touched only there, also by a stop
  // that comes from another thread.
  asio::co_spawn(asio::make_strand(services.executor), status_monitor_task(std::move(task)), asio::detached);
}

namespace {

using SharedPrinterState = std::shared_ptr<PrinterState>;

asio::awaitable<till::Answer> start_command(till::Invoke invoke, SharedPrinterState state,
                                            std::shared_ptr<const PrintTiming> timing, till::Services services) {
  const PrinterConfig config = decode_printer_config_arg(invoke, "config");
  auto guard = co_await lock_async(state->mutex);
  if (!state->value) state->value = new_printer_state();
  start_status_monitor_task(*state->value, services, config, monitor_base_interval, std::move(timing));
  co_return till::Answer::null();
}

asio::awaitable<till::Answer> stop_command(SharedPrinterState state) {
  auto guard = co_await lock_async(state->mutex);
  if (state->value) {
    if (auto stop = std::exchange(state->value->stop, nullptr)) stop->stop();
    // Dropping the monitor makes `get_printer_status` answer null until the next start.
    state->value.reset();
  }
  co_return till::Answer::null();
}

asio::awaitable<till::Answer> status_command(SharedPrinterState state) {
  auto guard = co_await lock_async(state->mutex);
  if (!state->value) co_return till::Answer::null();
  PrinterStatus copy;
  {
    std::shared_lock read(state->value->status->mutex);
    // Copied under the read lock and written out as JSON after it, which keeps the monitor's
    // writer waiting no longer than the copy takes.
    copy = state->value->status->value;
  }
  std::string out;
  write_printer_status(copy, out);
  co_return till::Answer::value(std::move(out));
}

}  // namespace

void register_status_commands(till::CommandTable& table, std::shared_ptr<PrinterState> printers,
                              std::shared_ptr<const PrintTiming> timing, till::Services services) {
  // Plain lambdas that hand their copy of the state to the coroutine, which
  // keeps it in its own frame: a capture does not outlive the call.
  table.add_task("start_status_monitor", [printers, timing, services](till::App, till::Invoke invoke) {
    return start_command(std::move(invoke), printers, timing, services);
  });
  table.add_task("stop_status_monitor", [printers](till::App, till::Invoke) { return stop_command(printers); });
  table.add_task("get_printer_status", [printers](till::App, till::Invoke) { return status_command(printers); });
}

}  // namespace tivra::printing
