// Safe update's joins with the till's start-up: the start-up guard run with
// the machine's own environment (it may end the process itself when it hands
// over to the recovery tool), its answer made into SafeUpdate (the first of
// the till's states), and the replay of the guard's log lines first in the
// setup step.
#pragma once

#include <optional>
#include <string>

#include "app/run.h"
#include "kernel/app_config.h"

namespace tivra::safe_update {

till::GuardAnswer start_up_guard(const std::optional<std::string>& data_dir, const till::AppContext& context);

}  // namespace tivra::safe_update
