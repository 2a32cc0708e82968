// Starting other programs (the recovery tool, an installer) without waiting
// for them. A program is started detached: in a session of its own, so a
// signal to the till's terminal or process group does not reach it; with the
// caller's standard handles and no other descriptor, so it never holds a lock
// or a socket of the caller's; and reaped by a thread of this layer, so it
// leaves no zombie while the caller runs on. A time limit, when asked, is
// kept by a supervisor (timeout(1)) that outlives the caller: it ends the
// program when the limit passes, and kills it 30 s later if it is still there.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.h"

namespace tivra::platform {

struct StartRequest {
  std::filesystem::path program;
  std::vector<std::string> args;  // each passed as one argument, never split
  std::optional<std::filesystem::path> working_dir;
  std::vector<std::pair<std::string, std::string>> extra_env;  // added to ours, replacing a same name
  std::optional<std::chrono::seconds> time_limit;
};

// Answers the started process's id, or why it could not be started ("could
// not start <program>: <system's text>").
Result<int> start_detached(const StartRequest& request);

// Starts the program the same way and waits for it to end. Answers its exit
// code, or 128 plus the signal that ended it.
Result<int> run_to_end(const StartRequest& request);

int current_process_id();

}  // namespace tivra::platform
