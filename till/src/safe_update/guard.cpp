/*
 * Decides at process start whether the till opens, stops or gives way to the recovery tool.
 * StartUpGuard::run keeps the environment for the helpers and calls guard, which looks at
 * app.lock, then the restore marker, then the stored outcome, and then counts the start.
 * counted_start or uncounted_start migrates the database afterwards, so a second process or a
 * half-restored folder never reaches a migration. Failures that call for a restore meet in
 * hand_over, while a damaged marker goes to open_recovery_window. The log and the lock live in the
 * object of process_guard and so outlast run.
 */
#include "safe_update/guard.h"

#include <fmt/format.h>

#include <array>
#include <cstdlib>

#include "backup/src/handover_token.h"
#include "backup/src/layout.h"
#include "backup/src/restore.h"
#include "backup/src/state_file.h"
#include "core/debug_text.h"
#include "platform/process.h"
#include "platform/system_facts.h"
#include "safe_update/db.h"
#include "safe_update/state_ops.h"

namespace tivra::safe_update {

namespace {

using Kind = GuardAnswer::Kind;
using backup::FailureReason;

// Set by run for the whole process, so a recovery tool that holds the state lock can delay a start
// only briefly.
constexpr std::chrono::seconds till_state_lock_wait{2};
// Compared with a count that already includes the current start, so three failed starts are
// allowed and the fourth counted one hands over.
constexpr unsigned max_unopened_starts = 3;
constexpr const char* unfinished_restore = "A restore stopped before it finished.";

// The enumerator's value is the index, so the names must stand in the order in which FailureReason
// declares its values, and a new reason needs its name here. The text is only for the log; the
// recovery tool gets failure_reason_word instead.
const char* variant_name(FailureReason r) {
  static constexpr std::array<const char*, 5> names = {"FirstStartFailed", "StartFailed", "MigrationFailed",
                                                       "InstallFailed", "Revert"};
  return names[static_cast<std::size_t>(r)];
}

// The machine's start in whole seconds, or none when the platform cannot tell. uncounted_start
// passes either result on to check_unfinished_install.
std::optional<backup::UtcTime> machine_boot_time() {
  auto seconds = platform::boot_time_seconds();
  if (!seconds) return std::nullopt;
  return backup::UtcTime{*seconds, 0};
}

// Flushes first, so that the log's lines are out before the process ends. std::exit does not
// return, so callers continue past it only when the environment supplies its own end_process.
void flush_and_exit(int code) {
  log::flush();
  std::exit(code);
}

// came_up is filled only by counted_start: a start that was not counted has no version to record
// as come up.
GuardAnswer proceed(std::optional<backup::Outcome> outcome, std::optional<std::string> came_up = std::nullopt,
                    bool busy = false) {
  return GuardAnswer{Kind::proceed, std::move(outcome), std::move(came_up), busy};
}

}  // namespace

path recovery_program(const path& data_dir) { return backup::recovery_dir(data_dir) / recovery_program_name; }

std::string failure_diagnostic(const Failure& f) {
  return fmt::format("Failure {{ reason: {}, detail: {} }}", variant_name(f.reason),
                     f.detail ? "Some(" + debug_quoted(*f.detail) + ")" : std::string("None"));
}

// Passes this process's id so that the tool can wait for the till to end, and returns as soon as
// the start has succeeded or failed. The caller must end the process itself after a success.
Result<void> launch_recovery(const path& data_dir, const Failure& failure) {
  platform::StartRequest request{.program = recovery_program(data_dir),
                                 .args = {"restore", "--wait-pid", std::to_string(platform::current_process_id()),
                                          "--reason", backup::failure_reason_word(failure.reason)},
                                 .working_dir = backup::recovery_dir(data_dir)};
  // The flag and its text are added together or not at all, so the tool never sees --detail
  // without a value.
  if (failure.detail) {
    request.args.push_back("--detail");
    request.args.push_back(*failure.detail);
  }
  // Without a recorded token the tool asks the PIN: a slower restore, never
  // a wrong one, so a token that cannot be made or recorded stops nothing.
  if (failure.reason != FailureReason::Revert) {
    auto token = backup::make_handover_token();
    // The token goes into the environment only after it has been recorded, and both happen before
    // the tool starts, so the tool never receives a token that the state does not hold.
    if (token && backup::record_handover_token(data_dir, *token))
      request.extra_env.emplace_back(backup::handover_token_env, *token);
  }
  auto started = platform::start_detached(request);
  if (!started.ok()) return std::move(started).take_error();
  return {};
}

// Unlike launch_recovery this passes no token and no process id, because a person decides in the
// window.
Result<void> launch_recovery_window(const path& data_dir) {
  platform::StartRequest request{.program = recovery_program(data_dir),
                                 .args = {"window", "--reason", "failed-install"},
                                 .working_dir = backup::recovery_dir(data_dir)};
  auto started = platform::start_detached(request);
  if (!started.ok()) return std::move(started).take_error();
  return {};
}

void StartUpGuard::write(log::Level level, std::string_view message) { log_.write(level, message, env_->now()); }

// The entry point. Without a data folder there is no lock, log file or state to look at, so the
// till simply opens with nothing to show.
GuardAnswer StartUpGuard::run(const std::optional<path>& data_dir, std::string_view version,
                              const GuardEnvironment& env) {
  env_ = &env;
  // Before anything else: every update-state transaction of this process
  // waits at most this long for the recovery tool's lock.
  backup::set_state_lock_wait(till_state_lock_wait);
  if (!data_dir) return proceed(std::nullopt);
  GuardAnswer answer = guard(*data_dir, version);
  env_ = nullptr;
  return answer;
}

GuardAnswer StartUpGuard::guard(const path& data_dir, std::string_view version) {
  const path recovery = backup::recovery_dir(data_dir);
  std::error_code ignored;
  std::filesystem::create_directories(recovery, ignored);
  // Set before the lock is tried, so that even a second start, which ends at once, leaves its line
  // in guard.log.
  log_.set_path(recovery / "guard.log");

  platform::FileLock::Attempt attempt = platform::FileLock::Attempt::acquired;
  auto lock = platform::FileLock::try_lock(recovery / "app.lock", &attempt);
  // Only a lock held elsewhere ends this start. An error while taking it is logged and the start
  // goes on without the lock, so a folder problem alone does not keep the till shut.
  if (!lock.ok()) {
    write(log::Level::error, "start-up guard: could not take the single-instance lock: " + lock.error().message());
  } else if (attempt == platform::FileLock::Attempt::held_elsewhere) {
    write(log::Level::warn, "start-up guard: Tivra is already running; this second start counts nothing");
    return GuardAnswer{Kind::end_this_start};
  } else {
    // Moved into the member, because a local lock would be released when guard returns and a
    // second till could then pass.
    app_lock_.emplace(std::move(lock).value());
  }

  auto restore = backup::restore_status(data_dir);
  // A marker that cannot be read is treated like an unfinished restore: opening the till on data
  // that may be half restored would be worse than restoring again.
  if (!restore) {
    write(log::Level::error, "start-up guard: could not read the restore marker: " + restore.error().message());
    return hand_over(data_dir, version, {FailureReason::InstallFailed, unfinished_restore});
  }
  if (*restore == backup::RestoreStatus::unfinished)
    return hand_over(data_dir, version, {FailureReason::InstallFailed, unfinished_restore});
  if (*restore == backup::RestoreStatus::damaged) return open_recovery_window(data_dir);

  std::optional<backup::Outcome> outcome;
  // Taken before the start is counted, so both counted and uncounted starts can show it. A read
  // error costs only the message, not the start.
  if (auto taken = take_outcome_for_version(data_dir, version)) {
    outcome = std::move(*taken);
  } else {
    write(log::Level::error, "start-up guard: could not read the update state: " + taken.error().message());
  }

  auto count = count_start(data_dir, version);
  // Without a count nothing proves that a fresh install is failing, so this start takes the same
  // way as one with no update to count.
  if (!count) {
    write(log::Level::error, "start-up guard: could not count this start: " + count.error().message());
    return uncounted_start(data_dir, version, std::move(outcome));
  }
  if (!count->counted) return uncounted_start(data_dir, version, std::move(outcome));
  // With a limit of 3, attempts of 1 to 3 go on to the migration. At 4 the till hands over, and
  // the detail says "started 3 times" because the current start is left out.
  if (count->attempts > max_unopened_starts)
    return hand_over(
        data_dir, version,
        {FailureReason::StartFailed, fmt::format("{} started {} times without opening", version, count->attempts - 1)});
  return counted_start(data_dir, version, std::move(outcome));
}

// Here a failed migration leads to a restore, since it is the counted version's own.
GuardAnswer StartUpGuard::counted_start(const path& data_dir, std::string_view version,
                                        std::optional<backup::Outcome> outcome) {
  auto migrated = migrate_with_retry(till_database(data_dir), env_->pause, env_->database_wait);
  if (migrated.ok()) return proceed(std::move(outcome), std::string(version));
  // Must be asked before the hand-over below: a database locked by someone else says nothing
  // against the new version, and restoring for it would undo a good update. The version still
  // counts as one to record as come up.
  if (is_database_busy(migrated.error())) {
    write(log::Level::warn, fmt::format("start-up guard: the till database is busy ({}); starting without restoring",
                                        migrated.error().message()));
    database_was_busy_.exchange(true);
    return proceed(std::move(outcome), std::string(version), true);
  }
  return hand_over(data_dir, version, {FailureReason::MigrationFailed, migrated.error().message()});
}

// For starts without a counted update. An install that stopped half-way hands over before the
// database is touched; a cancelled one is only logged, and the running version carries on.
GuardAnswer StartUpGuard::uncounted_start(const path& data_dir, std::string_view version,
                                          std::optional<backup::Outcome> outcome) {
  const auto boot = env_->boot_time ? env_->boot_time() : machine_boot_time();
  auto install = check_unfinished_install(data_dir, version, env_->now(), boot);
  if (!install) {
    write(log::Level::error, "start-up guard: could not check an unfinished install: " + install.error().message());
  } else if (install->kind == UnfinishedInstall::Kind::stopped) {
    return hand_over(
        data_dir, version,
        {FailureReason::InstallFailed, fmt::format("The installation of {} over {} stopped before it finished.",
                                                   install->pending->target, install->pending->from)});
  } else if (install->kind == UnfinishedInstall::Kind::cancelled) {
    write(log::Level::warn, fmt::format("start-up guard: the install of {} over {} was cancelled; {} runs",
                                        install->pending->target, install->pending->from, version));
  }
  auto migrated = migrate_with_retry(till_database(data_dir), env_->pause, env_->database_wait);
  // A failed migration is only logged here and the till still opens, unlike in counted_start.
  if (!migrated.ok())
    write(log::Level::error,
          fmt::format("start-up guard: {} (no install pending, so nothing is restored)", migrated.error().message()));
  return proceed(std::move(outcome));
}

// A damaged journal is no restore of ours to finish: the recovery window
// opens for a person with the PIN, and this start ends as at a hand-over.
// Only when the window cannot be started does the till open, as it does when
// the tool cannot be started for a hand-over.
GuardAnswer StartUpGuard::open_recovery_window(const path& data_dir) {
  write(log::Level::warn, "start-up guard: the restore marker is damaged; Tivra Recovery opens for a person to decide");
  auto opened = env_->open_window(data_dir);
  if (opened.ok()) {
    if (env_->end_process) env_->end_process(0);
    else flush_and_exit(0);
    // Reached only when the environment's end_process returns, as a replaced one may; the answer
    // then tells the caller not to open the till.
    return GuardAnswer{Kind::handed_over};
  }
  write(log::Level::error,
        "start-up guard: could not open Tivra Recovery for the damaged restore marker: " + opened.error().message());
  return proceed(std::nullopt);
}

// Ends the process only after the tool has started. When the start fails, the till opens instead
// and the answer carries the failure as an outcome.
GuardAnswer StartUpGuard::hand_over(const path& data_dir, std::string_view version, const Failure& failure) {
  auto launched = env_->launch(data_dir, failure);
  if (launched.ok()) {
    // The pending update stays for the recovery tool; the end of the process
    // releases app.lock.
    if (env_->end_process) env_->end_process(0);
    else flush_and_exit(0);
    return GuardAnswer{Kind::handed_over};
  }
  write(log::Level::error, fmt::format("start-up guard: wanted to restore ({}) but could not start Tivra Recovery: {}",
                                       failure_diagnostic(failure), launched.error().message()));
  // No tool is running that could still use the pending update, so it is ended here. A failure to
  // do so is logged and does not stop the till.
  if (auto ended = end_pending_update(data_dir); !ended)
    write(log::Level::error, "start-up guard: could not end the pending install: " + ended.error().message());
  // Built by hand with false for restored, since nothing was put back; new_safe_update turns it
  // into the failed phase.
  return proceed(backup::Outcome{std::string(version), backup::failure_reason_word(failure.reason), failure.detail,
                                 false, env_->now()});
}

StartUpGuard& process_guard() {
  // Made at the first call and kept until the process exits, which keeps app.lock held for that
  // long.
  static StartUpGuard guard;
  return guard;
}

void write_guard_log(log::Level level, std::string_view message) {
  // Takes the real clock rather than the guard's environment, which is there only while the guard
  // runs.
  process_guard().log().write(level, message, backup::utc_now());
}

void replay_guard_log() { process_guard().log().replay(); }

}  // namespace tivra::safe_update
