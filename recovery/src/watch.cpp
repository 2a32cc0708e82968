/*
 * Checks once whether there is an update to follow and whether its version got installed, then
 * polls until the till has come up or the time is over. run_watch reads the update's target and
 * start time from the state file, and judge_other_version takes over when a different version, or
 * none, is found. The order matters: a restore in progress or a pending update for another version
 * ends the run before anything is judged or started.
 */
#include "recovery/src/watch.h"

#include "backup/src/journal.h"
#include "backup/src/listing.h"
#include "backup/src/restore.h"
#include "backup/src/state_file.h"

namespace tivra::recovery {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto installer_wait = std::chrono::minutes(30);
constexpr auto round_pause = 500ms;

// A timeout too large for the clock waits until the clock's end.
Clock::time_point deadline_after(Clock::time_point now, std::uint64_t seconds) {
  // Whole seconds, rounded down, so a value below room can be added without overflow.
  const auto room = std::chrono::duration_cast<std::chrono::seconds>(Clock::time_point::max() - now).count();
  if (seconds >= static_cast<std::uint64_t>(room)) return Clock::time_point::max();
  return now + std::chrono::seconds(seconds);
}

// The installer did not put the new version in place: either it left the
// old one as the backup saved it, or it stopped half-way.
WatchResult judge_other_version(const std::filesystem::path& data_dir) {
  auto newest = backup::list_backups(data_dir);
  if (!newest || !*newest) return WatchResult::InstallIncomplete;
  if (!backup::install_matches_backup(**newest)) return WatchResult::InstallIncomplete;
  (void)backup::state_clear_pending(data_dir);
  backup::clear_runonce_check();
  return WatchResult::InstallLeftOld;
}

}  // namespace

WatchResult run_watch(Platform& platform, const WatchCommand& args, const WaitClock& clock) {
  if (args.installer_pid) (void)platform.wait_for_exit(*args.installer_pid, installer_wait);
  const auto data_dir = platform.data_dir();

  auto restore = backup::restore_status(data_dir);
  if (!restore || *restore != backup::RestoreStatus::none) return WatchResult::NothingToWatch;

  const auto state = backup::read_state(data_dir);
  if (!state.pending || state.pending->target != args.version) return WatchResult::NothingToWatch;
  const backup::UtcTime update_started = state.pending->startedAt;

  const auto installed = platform.installed_version();
  if (!installed || *installed != args.version) return judge_other_version(data_dir);

  // A till that already came up is not started again, even if it has been closed since.
  if (backup::came_up_since(data_dir, args.version, update_started)) return WatchResult::CameUp;
  if (!platform.till_running()) (void)platform.start_till();

  const auto deadline = deadline_after(clock.now(), args.timeout_seconds);
  for (;;) {
    // A recorded start is checked ahead of the other two ends, so it wins even when the pending
    // record is gone or the deadline has passed; with a timeout of 0 there is still one look.
    if (backup::came_up_since(data_dir, args.version, update_started)) return WatchResult::CameUp;
    if (!backup::read_state(data_dir).pending) return WatchResult::NothingToWatch;
    if (clock.now() >= deadline) return WatchResult::NotCameUp;
    clock.pause(round_pause);
  }
}

}  // namespace tivra::recovery
