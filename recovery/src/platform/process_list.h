// The running processes as the recovery tool sees them, read from /proc:
// only this user's processes, without zombies and without the tool itself,
// each with its name taken from its executable's link (so a process cannot
// pass for the till by renaming its thread).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tivra::recovery {

struct ProcessInfo {
  pid_t pid = 0;
  uid_t uid = 0;
  std::string name;                  // the executable's file name
  std::filesystem::path executable;  // empty when the link cannot be read
  friend bool operator==(const ProcessInfo&, const ProcessInfo&) = default;
};

// Every process of the calling user but the caller.
std::vector<ProcessInfo> list_processes();

// One process of the calling user, read afresh; none when it is gone, a
// zombie, or another user's.
std::optional<ProcessInfo> read_process(pid_t pid);

// Whether a process with this id still runs, whoever's it is (a zombie has
// ended).
bool process_alive(pid_t pid);

// A till by its executable's name (compared after ASCII lower-casing) or by
// the macOS bundle's path fragment.
bool is_till_process(const ProcessInfo& process);

}  // namespace tivra::recovery
