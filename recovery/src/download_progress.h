// The console line of a download's progress on standard output: the label
// and the megabytes received (of the total, with the percentage, when the
// size is known), printed at most once a second, never twice alike, and
// always when a download of known size has finished.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tivra::recovery {

struct DownloadProgress {
  std::string label;
  std::string last_line;
  std::optional<std::chrono::steady_clock::time_point> last_time;
};

// The line to print now, if any; the state remembers it as printed.
std::optional<std::string> next_download_line(DownloadProgress& state, std::uint64_t received, bool total_known,
                                              std::uint64_t total, std::chrono::steady_clock::time_point now);

void print_download_progress(DownloadProgress& state, std::uint64_t received, bool total_known, std::uint64_t total);

}  // namespace tivra::recovery
