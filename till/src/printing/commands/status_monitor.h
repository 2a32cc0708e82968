// The status monitor: watches the till's receipt printer in cycles (3 s
// apart, 1 s while it is unreachable or reports an error bit), keeps the last
// status, and tells the page with "printer-status-changed" after each check
// and "printer-alert" for each condition that has just begun. The commands
// start_status_monitor, stop_status_monitor and get_printer_status.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "kernel/dispatcher.h"
#include "kernel/services.h"
#include "printing/jobs/print_timing.h"
#include "printing/printer_lock/async_mutex.h"
#include "printing/records/printer_config.h"
#include "printing/records/printer_status.h"

namespace tivra::printing {

inline constexpr std::chrono::milliseconds monitor_base_interval{3000};
inline constexpr std::chrono::milliseconds monitor_fast_interval{1000};

// The alerts of the conditions that began between two statuses, in the order
// paper_out, paper_near_end, cover_open, unreachable/reconnected,
// cutter_error, unrecoverable_error.
std::vector<PrinterAlert> diff_status_alerts(const PrinterStatus& previous, const PrinterStatus& next);

// The last status, shared by the monitor record and its task.
struct SharedStatus {
  std::shared_mutex mutex;
  PrinterStatus value;
};

// The stop signal of one monitor task. Once it is sent, the task neither
// stores a status nor announces one: a stopped or replaced monitor falls
// silent at once, not only at its next wait.
class MonitorStop {
 public:
  void stop();
  bool stopped() const { return stopped_.load(); }
  // Runs `publish` only while the task has not been stopped.
  template <class F>
  bool unless_stopped(F&& publish) {
    std::lock_guard lock(mutex_);
    if (stopped_) return false;
    publish();
    return true;
  }
  // The wake-up of the task's current wait; set by the task on its strand.
  void set_wake(std::function<void()> wake);

 private:
  std::mutex mutex_;
  std::atomic<bool> stopped_{false};
  std::function<void()> wake_;
};

struct StatusMonitor {
  std::shared_ptr<MonitorStop> stop;  // of the running task, if any
  std::shared_ptr<SharedStatus> status;
};

// The status commands' state: empty until the first start_status_monitor.
using PrinterState = AsyncLocked<std::optional<StatusMonitor>>;

// A record whose status is the never-measured one ("offline", no time).
StatusMonitor new_printer_state();

// Stops the task started earlier from `monitor` and starts a new one, which
// waits, stamps its statuses and gives the printer time to answer by
// `timing`.
void start_status_monitor_task(StatusMonitor& monitor, const till::Services& services, const PrinterConfig& config,
                               std::chrono::milliseconds base_interval, std::shared_ptr<const PrintTiming> timing);

// The status commands, all of them over `printers`; the monitor's task runs
// on `services` and tells the pages of each change through it.
void register_status_commands(till::CommandTable& table, std::shared_ptr<PrinterState> printers,
                              std::shared_ptr<const PrintTiming> timing, till::Services services);

}  // namespace tivra::printing
