// AppContext: what one run of the recovery tool works on, shared by the
// calling thread, the window and the flow's threads (freed when the last of
// them lets go): the machine, the server check, the till database's outbox,
// the recovery verifier, why the run started, and the flow's own fields
// (the screen shown, the PIN typed, the user whose PIN was accepted).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "backup/src/state_doc.h"
#include "core/result.h"
#include "pin_store/credential_account.h"
#include "recovery/flow/screen.h"
#include "recovery/src/local_time.h"
#include "recovery/src/open_reason.h"
#include "recovery/src/platform/platform.h"
#include "recovery/src/server_health.h"

namespace tivra::recovery {

using ServerCheckFn = std::function<ServerCheck(const std::string& version)>;
using LocalClock = std::function<LocalTime()>;

struct AppContext {
  std::optional<std::string> detail;
  std::shared_ptr<Platform> platform;
  ServerCheckFn server_check;
  LocalClock clock;
  // The outbox of the till database (opened read-only): how many sales it
  // holds, and their export into a new folder (its path as display text).
  std::function<Result<std::uint32_t>(const std::filesystem::path& data_dir)> count_unsent_sales;
  std::function<Result<std::string>(AppContext& context)> export_unsent_sales;
  std::shared_ptr<offline_unlock::VerifierStore> pin_store;  // the account "recovery-verifier"
  std::function<std::int64_t()> now_ms;                      // wall clock, ms since 1970; empty: the system's
  std::string updater_public_key;                            // base64 of a minisign public-key file; empty: the build's
  bool from_watch = false;
  OpenReason open_reason = OpenReason::User;
  std::optional<backup::FailureReason> failure;  // set only for an automatic restore

  // The flow's fields: each behind its own mutex, held only to copy or edit.
  std::mutex screen_mutex;
  Screen screen = screens::Checking{};
  std::mutex typed_pin_mutex;
  std::string typed_pin;
  std::mutex confirmed_by_mutex;
  std::optional<std::string> confirmed_by;

  std::filesystem::path data_dir() const { return platform->data_dir(); }
  std::int64_t now() const;
  Screen current_screen();
  std::optional<std::string> confirmed_user();

  // The run's export time: the first export fills it from the clock and
  // every later export of the run reuses it, so they share one folder.
  LocalTime export_time();

 private:
  std::mutex export_mutex_;
  std::optional<LocalTime> export_time_;
};
using ContextPtr = std::shared_ptr<AppContext>;

// The context of a run on the real machine: the system's local clock, the
// till database's outbox and the user's credential store.
ContextPtr new_app_context(std::shared_ptr<Platform> platform, ServerCheckFn server_check, OpenReason open_reason,
                           std::optional<std::string> detail);

}  // namespace tivra::recovery
