/*
 * Keeps the recent print jobs in memory and reports each creation and change as an event. Callers
 * reach the manager through lock_job_manager, which creates it on first use, and then create jobs,
 * change their state or copy the list. Jobs are stored oldest first and reversed for reading.
 * Changes are announced after they are stored, while the caller still holds the lock, so events
 * leave in the order of the changes.
 */
#include "printing/jobs/job_manager.h"

#include <fmt/format.h>

#include <algorithm>

namespace tivra::printing {
namespace {

constexpr std::uint64_t pcg_multiplier = 6364136223846793005ULL;
constexpr std::uint64_t pcg_increment = 1442695040888963407ULL;

std::uint64_t clock_ns(std::chrono::system_clock::time_point at) {
  const auto since = at.time_since_epoch();
  if (since.count() < 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

std::string job_json(const PrintJob& job) {
  std::string out;
  write_print_job(job, out);
  return out;
}

void announce(const PrintJobManager& manager, const PrintJob& job) {
  if (manager.emit) manager.emit("print-job-update", job_json(job));
}

}  // namespace

// The same t gives the same text, so callers must pass distinct readings. For t = 0, a is just the
// increment, 0x14057B7EF767814F, and the text starts 00000000-1405-4b7e. The mask and 0x8000 make
// the fourth group begin with 8, 9, a or b.
std::string print_job_id(std::uint64_t t) {
  const std::uint64_t a = t * pcg_multiplier + pcg_increment;
  const std::uint64_t b = a * pcg_multiplier + pcg_increment;
  return fmt::format("{:08x}-{:04x}-4{:03x}-{:04x}-{:012x}", t & 0xFFFFFFFFULL, a >> 48, (a >> 32) & 0xFFF,
                     ((b >> 48) & 0x3FFF) | 0x8000, b & 0xFFFFFFFFFFFFULL);
}

asio::awaitable<JobManagerGuard> lock_job_manager(std::shared_ptr<PrintJobManagerState> state) {
  JobManagerGuard guard;
  guard.lock = co_await lock_async(state->mutex);
  // Runs under the mutex, so only one caller creates the manager. Assigning a new emit or timing
  // to the state after this no longer reaches it.
  if (!state->value) state->value.emplace(PrintJobManager{state->emit, state->timing, {}, 0, false});
  guard.manager = &*state->value;
  co_return guard;
}

std::string create_print_job(PrintJobManager& manager, std::string description) {
  // Two jobs registered within one clock tick would otherwise share an
  // identifier, and a change meant for the newer would reach the older.
  std::uint64_t t = clock_ns(manager.timing->now());
  // Also covers a clock that was set back: after 100, a reading of 90 gives 101. any_id lets the
  // very first reading be 0.
  if (manager.any_id && t <= manager.last_clock_ns) t = manager.last_clock_ns + 1;
  manager.last_clock_ns = t;
  manager.any_id = true;

  PrintJob job;
  job.id = print_job_id(t);
  job.state = PrintJobState::queued();
  job.createdAt = print_time_text(manager.timing->now());
  job.description = std::move(description);
  // The list gets a copy, so job stays usable below even when the erase shifts the list.
  manager.jobs.push_back(job);
  if (manager.jobs.size() > max_recent_jobs)
    manager.jobs.erase(manager.jobs.begin(), manager.jobs.end() - max_recent_jobs);
  announce(manager, job);
  return job.id;
}

void set_print_job_state(PrintJobManager& manager, const std::string& id, PrintJobState state) {
  auto it = std::find_if(manager.jobs.begin(), manager.jobs.end(), [&](const PrintJob& j) { return j.id == id; });
  if (it == manager.jobs.end()) return;
  if (state.status == PrintJobState::Status::retrying) it->attempts = static_cast<std::uint8_t>(it->attempts + 1);
  // Only the two end states set the completion time. They are tested before state is moved from.
  if (state.status == PrintJobState::Status::success || state.status == PrintJobState::Status::failed)
    it->completedAt = print_time_text(manager.timing->now());
  it->state = std::move(state);
  announce(manager, *it);
}

// id and new_state are references held across the wait for the lock, so the caller must keep both
// alive until this finishes.
asio::awaitable<void> update_print_job(std::shared_ptr<PrintJobManagerState> state, const std::string& id,
                                       const PrintJobState& new_state) {
  auto guard = co_await lock_job_manager(state);
  set_print_job_state(*guard.manager, id, new_state);
}

std::vector<PrintJob> recent_print_jobs(const PrintJobManager& manager) {
  return std::vector<PrintJob>(manager.jobs.rbegin(), manager.jobs.rend());
}

std::string write_print_job_list(const std::vector<PrintJob>& jobs) {
  std::string out = "[";
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (i > 0) out += ',';
    write_print_job(jobs[i], out);
  }
  out += ']';
  return out;
}

namespace {

asio::awaitable<till::Answer> recent_jobs_command(std::shared_ptr<PrintJobManagerState> state) {
  std::vector<PrintJob> jobs;
  {
    // The inner scope releases the lock once the list is copied, so writing the JSON does not hold
    // up print jobs.
    auto guard = co_await lock_job_manager(state);
    jobs = recent_print_jobs(*guard.manager);
  }
  co_return till::Answer::value(write_print_job_list(jobs));
}

}  // namespace

void register_job_history_commands(till::CommandTable& table, std::shared_ptr<PrintJobManagerState> jobs) {
  // A plain lambda: the coroutine keeps its own copy of the state.
  table.add_task("get_recent_print_jobs", [jobs](till::App, till::Invoke) { return recent_jobs_command(jobs); });
}

}  // namespace tivra::printing
