// The job history: the newest 50 print jobs in memory, each with an
// identifier in the layout of a version-4 UUID, its times and its state, and
// the event "print-job-update" with the whole job on every creation and
// change. The command get_recent_print_jobs answers the list, newest first.
#pragma once

#include <asio/awaitable.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kernel/dispatcher.h"
#include "kernel/services.h"
#include "printing/jobs/print_timing.h"
#include "printing/printer_lock/async_mutex.h"
#include "printing/records/print_job.h"

namespace tivra::printing {

inline constexpr std::size_t max_recent_jobs = 50;

struct PrintJobManager {
  till::EmitEvent emit;  // tells the pages of each job; may be empty
  std::shared_ptr<const PrintTiming> timing;
  std::vector<PrintJob> jobs;       // oldest first
  std::uint64_t last_clock_ns = 0;  // the clock reading of the newest identifier
  bool any_id = false;
};

// The job history as the print commands and the safe update's busy check
// share it: empty until the first lock_job_manager, which stamps its jobs by
// `timing` and announces them through `emit` (wired at start-up), and the
// print pipeline waits by the same timing.
struct PrintJobManagerState : AsyncLocked<std::optional<PrintJobManager>> {
  std::shared_ptr<const PrintTiming> timing = real_print_timing();
  till::EmitEvent emit;
};

// Holds the state's mutex; through it a manager is always present.
struct JobManagerGuard {
  AsyncGuard lock;
  PrintJobManager* manager = nullptr;
  PrintJobManager* operator->() const { return manager; }
};

asio::awaitable<JobManagerGuard> lock_job_manager(std::shared_ptr<PrintJobManagerState> state);

// The identifier of a clock reading in nanoseconds since 1970: its low 32 bits
// and two steps of PCG's 64-bit generator, in UUID layout.
std::string print_job_id(std::uint64_t clock_ns);

// Registers a job in state queued, announces it and answers its identifier.
std::string create_print_job(PrintJobManager& manager, std::string description);
// Moves the job to `state` and announces it; an unknown identifier is ignored.
void set_print_job_state(PrintJobManager& manager, const std::string& id, PrintJobState state);
// One change from outside the lock.
asio::awaitable<void> update_print_job(std::shared_ptr<PrintJobManagerState> state, const std::string& id,
                                       const PrintJobState& new_state);

std::vector<PrintJob> recent_print_jobs(const PrintJobManager& manager);
std::string write_print_job_list(const std::vector<PrintJob>& jobs);

// get_recent_print_jobs, over `jobs`.
void register_job_history_commands(till::CommandTable& table, std::shared_ptr<PrintJobManagerState> jobs);

}  // namespace tivra::printing
