// Recording that the running version came up: once per process, when window
// "main" first finished loading or the page first asked for the update
// status, whichever is first. When the start-up guard met a busy database,
// the marking waits on the runtime's blocking pool until the migrations could
// be checked, and hands over to the recovery tool when they fail.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "kernel/app.h"
#include "safe_update/safe_update.h"

namespace tivra::safe_update {

// Takes the came-up version out of `s` (only the first call finds one) and
// marks it, at once or through the busy-start work.
void mark_up_once(const till::App& app, const std::shared_ptr<SafeUpdate>& s);

// Records the version as come up, refreshes the previous version and sets
// the phase done.
void mark_up(const till::App& app, SafeUpdate& s, const std::string& version);

// The busy-start work: up to 30 attempts 3 s apart, fewer when the till
// stops meanwhile.
void mark_up_after_busy_start(till::App app, std::shared_ptr<SafeUpdate> s, std::filesystem::path data_dir,
                              std::string version);

}  // namespace tivra::safe_update
