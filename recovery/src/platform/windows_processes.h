// The running processes as the recovery tool sees them on Windows: only
// this user's (their token's user compared with ours), without the tool
// itself, each with its image's full path as the system reports it (so a
// process cannot pass for the till by its window title or command line).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tivra::recovery {

struct WindowsProcess {
  std::uint32_t pid = 0;
  std::string user;                  // the token user's SID, as text
  std::string name;                  // the image's file name
  std::filesystem::path executable;  // the image's full path
  friend bool operator==(const WindowsProcess&, const WindowsProcess&) = default;
};

// Every process of the calling user but the caller.
std::vector<WindowsProcess> list_windows_processes();

// A till by its image's name, "tivra-pos.exe" or "tivra.exe" in any case.
bool is_windows_till(const WindowsProcess& process);

// Ends the process `listed` names, the way taskkill /F would, but only after
// checking on the very process about to be ended (held open by a handle,
// so its id cannot pass to another meanwhile) that it still runs as this
// user from the same image and is a till. False when it is not ended.
bool end_windows_till(const WindowsProcess& listed);

// Whether a process with this id still runs, whoever's it is.
bool windows_process_alive(std::uint32_t pid);

}  // namespace tivra::recovery
