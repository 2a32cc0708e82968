/*
 * Runs the process guard and translates its answer into the till's own GuardAnswer, leaving the
 * making of SafeUpdate and the log replay as closures for later start-up steps.
 */
#include "app/safe_update_start_up.h"

#include "safe_update/guard.h"
#include "safe_update/safe_update.h"

namespace tivra::safe_update {

till::GuardAnswer start_up_guard(const std::optional<std::string>& data_dir, const till::AppContext& context) {
  std::optional<std::filesystem::path> dir;
  if (data_dir) dir = std::filesystem::path(*data_dir);
  static const GuardEnvironment machine;
  const GuardAnswer answer = process_guard().run(dir, context.version, machine);

  till::GuardAnswer joined;
  joined.second_start = answer.kind == GuardAnswer::Kind::end_this_start;
  SafeUpdateServices services{.updater = updater_settings(context.updater.endpoint, context.updater.public_key)};
  // Captures copies, since the closure is called after this function and its locals are gone.
  joined.new_safe_update = [dir, version = context.version, answer, services] {
    return new_safe_update(dir, version, answer.outcome, answer.came_up_pending, answer.database_was_busy, services);
  };
  joined.on_setup = [] { replay_guard_log(); };
  return joined;
}

}  // namespace tivra::safe_update
