// The start-up guard: runs once in every start of the till, on the main
// thread, before the desktop shell exists, and decides whether this start may
// open the till or must hand the machine over to the recovery tool because an
// update went wrong. It keeps a second till process from counting as a start
// (the single-instance lock app.lock), hands over when a restore was left
// unfinished (and opens the recovery window when its journal is damaged),
// when a freshly installed version was started three times
// without opening, when that version's migrations fail, or when an
// installation stopped half-way; takes the failure the recovery tool left
// for the running version; and migrates the offline database at every start.
//
// A hand-over starts tivra-recovery with "restore", "--wait-pid" <pid>,
// "--reason" <word> and, with a detail, "--detail" <text>, with its one-time
// token in the environment, and ends the till with exit code 0. When the
// recovery tool cannot be started, the till opens in the failed state
// instead.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "backup/src/state_doc.h"
#include "backup/src/utc_time.h"
#include "core/result.h"
#include "platform/file_lock.h"
#include "safe_update/guard_log.h"
#include "safe_update/safe_update.h"

namespace tivra::safe_update {

using std::filesystem::path;

// The recovery tool's program in the recovery folder; on Windows it is
// "tivra-recovery.exe".
inline constexpr std::string_view windows_recovery_program = "tivra-recovery.exe";
inline constexpr std::string_view recovery_program_name = "tivra-recovery";
path recovery_program(const path& data_dir);

// The hand-over record.
struct Failure {
  backup::FailureReason reason = backup::FailureReason::StartFailed;
  std::optional<std::string> detail;
};
// `Failure { reason: StartFailed, detail: Some("...") }`, for the log.
std::string failure_diagnostic(const Failure& f);

// Starts the recovery tool for a hand-over without waiting for it; the error
// is the start's.
// For a reason other than a revert, the start records a one-time token with
// the pending update and gives it in the environment (handover_token.h), so
// that the tool spares the PIN for this hand-over and no other.
Result<void> launch_recovery(const path& data_dir, const Failure& failure);

// Starts the recovery window ("window --reason failed-install"), where a
// person with the PIN decides; the error is the start's.
Result<void> launch_recovery_window(const path& data_dir);

struct GuardAnswer {
  enum class Kind {
    proceed,         // open the till
    end_this_start,  // another till holds app.lock; nothing was counted or changed
    handed_over,     // the recovery tool was started and the process asked to end
  };
  Kind kind = Kind::proceed;
  std::optional<backup::Outcome> outcome;      // to show: taken for this version, or a failed hand-over's
  std::optional<std::string> came_up_pending;  // this start counted: the version to record as come up
  bool database_was_busy = false;              // the counted start met a busy database
};

// What one run of the guard uses of the machine; tests replace parts.
struct GuardEnvironment {
  std::function<backup::UtcTime()> now = backup::utc_now;
  std::function<std::optional<backup::UtcTime>()> boot_time;  // empty: the machine's own
  Pause pause = real_pause;                                   // between migration attempts
  std::chrono::milliseconds database_wait{5000};
  std::function<Result<void>(const path& data_dir, const Failure&)> launch = launch_recovery;
  std::function<Result<void>(const path& data_dir)> open_window = launch_recovery_window;
  std::function<void(int code)> end_process;  // empty: flush the log and exit
};

// The state one process's guard keeps: its log, the lock it holds for the
// rest of the process, and whether the database was busy.
class StartUpGuard {
 public:
  GuardAnswer run(const std::optional<path>& data_dir, std::string_view version, const GuardEnvironment& env);

  GuardLog& log() { return log_; }
  bool database_was_busy() const { return database_was_busy_.load(); }

 private:
  void write(log::Level level, std::string_view message);
  GuardAnswer guard(const path& data_dir, std::string_view version);
  GuardAnswer counted_start(const path& data_dir, std::string_view version, std::optional<backup::Outcome> outcome);
  GuardAnswer uncounted_start(const path& data_dir, std::string_view version, std::optional<backup::Outcome> outcome);
  GuardAnswer hand_over(const path& data_dir, std::string_view version, const Failure& failure);
  GuardAnswer open_recovery_window(const path& data_dir);

  GuardLog log_;
  std::optional<platform::FileLock> app_lock_;
  std::atomic<bool> database_was_busy_{false};
  const GuardEnvironment* env_ = nullptr;
};

// The process's own guard, its log and the replay the setup step calls first.
StartUpGuard& process_guard();
void write_guard_log(log::Level level, std::string_view message);
void replay_guard_log();

}  // namespace tivra::safe_update
