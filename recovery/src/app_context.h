// AppContext: what one run of the recovery tool works on, shared by the
// calling thread, the window and the flow worker (freed when the last of
// them lets go). The restore flow keeps its own fields beside these.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "backup/src/state_doc.h"
#include "offline_unlock/credential_account.h"
#include "recovery/src/cli.h"
#include "recovery/src/local_time.h"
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
  std::shared_ptr<offline_unlock::VerifierStore> pin_store;
  bool from_watch = false;
  OpenReason open_reason = OpenReason::User;
  std::optional<backup::FailureReason> failure;

  // The run's export time: the first export fills it from the clock and
  // every later export of the run reuses it, so they share one folder.
  LocalTime export_time();

 private:
  std::mutex export_mutex_;
  std::optional<LocalTime> export_time_;
};

// The context of a run on the real machine: the server check against
// TIVRA_API_URL, the system's local clock and the user's credential store.
std::shared_ptr<AppContext> new_app_context(std::shared_ptr<Platform> platform, ServerCheckFn server_check,
                                            OpenReason open_reason, std::optional<std::string> detail);

}  // namespace tivra::recovery
