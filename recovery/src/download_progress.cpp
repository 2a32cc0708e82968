/*
 * Turns raw byte counts into a console line and prints it only when next_download_line returns
 * one. The caller keeps one DownloadProgress per download, and the current time is passed in so
 * that throttling depends on the arguments alone.
 */
#include "recovery/src/download_progress.h"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>

namespace tivra::recovery {

namespace {

std::string megabytes(std::uint64_t bytes) {
  return fmt::format("{:.1f} MB", static_cast<double>(bytes) / 1'000'000.0);
}

}  // namespace

std::optional<std::string> next_download_line(DownloadProgress& state, std::uint64_t received, bool total_known,
                                              std::uint64_t total, std::chrono::steady_clock::time_point now) {
  const bool sized = total_known && total != 0;
  std::string line;
  if (sized) {
    // The 128-bit product cannot overflow, and min holds the result at 100. 1,500,000 of 4,000,000
    // bytes gives 37, rounded down.
    const auto percent =
        static_cast<std::uint64_t>(static_cast<unsigned __int128>(std::min(received, total)) * 100 / total);
    line = fmt::format("{}: {} of {} ({}%)", state.label, megabytes(received), megabytes(total), percent);
  } else {
    line = fmt::format("{}: {}", state.label, megabytes(received));
  }
  const bool due =
      !state.last_time || now - *state.last_time >= std::chrono::seconds(1) || (total_known && received >= total);
  // An unprinted line leaves the state untouched, so the second runs from the last printed one.
  if (!due || line == state.last_line) return std::nullopt;
  state.last_line = line;
  state.last_time = now;
  return line;
}

void print_download_progress(DownloadProgress& state, std::uint64_t received, bool total_known, std::uint64_t total) {
  if (auto line = next_download_line(state, received, total_known, total, std::chrono::steady_clock::now())) {
    std::fputs((*line + "\n").c_str(), stdout);
    std::fflush(stdout);
  }
}

}  // namespace tivra::recovery
