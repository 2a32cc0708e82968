#include "safe_update/came_up.h"

#include <fmt/format.h>

#include <asio/post.hpp>

#include "core/log.h"
#include "kernel/app_exit.h"
#include "safe_update/db.h"
#include "safe_update/guard.h"
#include "safe_update/safe_update.h"
#include "safe_update/state_ops.h"

namespace tivra::safe_update {

void mark_up_once(const till::App& app, const std::shared_ptr<SafeUpdate>& s) {
  std::optional<std::string> version = std::exchange(s->lock()->came_up_version, std::nullopt);
  if (!version) return;
  if (!s->database_was_busy()) return mark_up(app, *s, *version);
  if (!s->data_dir()) return;
  // On the runtime's blocking pool, which the till joins as it ends, rather
  // than on a thread of its own that could still be logging while the
  // process tears down its globals.
  asio::post(app.blocking(),
             [app, s, dir = *s->data_dir(), v = *version] { mark_up_after_busy_start(app, s, dir, v); });
}

void mark_up(const till::App& app, SafeUpdate& s, const std::string& version) {
  if (const auto& dir = s.data_dir()) {
    if (auto recorded = record_came_up(*dir, version); !recorded)
      log::error(log_target,
                 fmt::format("safe update: could not mark {} as up: {}", version, recorded.error().message()));
    auto previous = read_previous_version(*dir);
    s.lock()->previous = std::move(previous);
  }
  log::info(log_target, fmt::format("safe update: {} is up", version));
  set_state_and_emit(s, app, phase::Done{version});
}

void mark_up_after_busy_start(till::App app, std::shared_ptr<SafeUpdate> s, std::filesystem::path data_dir,
                              std::string version) {
  const auto& services = s->services();
  const auto result = await_database_and_migrate(busy_start_attempts, till_database(data_dir), services.pause,
                                                 services.database_wait, [&app] { return app.stopping(); });
  switch (result.kind) {
    case BusyStartResult::Kind::stopped:
      // The till is ending before the database was free: as when it ends
      // before the page first asks, nothing is marked.
      return;
    case BusyStartResult::Kind::verified:
      return mark_up(app, *s, version);
    case BusyStartResult::Kind::still_busy:
      log::warn(log_target,
                fmt::format("safe update: the till database stayed busy; {} is marked up without a verified migration",
                            version));
      return mark_up(app, *s, version);
    case BusyStartResult::Kind::migration_error:
      log::error(log_target, fmt::format("safe update: {}'s migrations fail ({}); handing over to Tivra Recovery",
                                         version, result.error));
      if (launch_recovery(data_dir, {backup::FailureReason::MigrationFailed, result.error}).ok())
        till::request_app_exit(app, 0);
      return;
  }
}

}  // namespace tivra::safe_update
