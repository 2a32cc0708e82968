// Time as the print subsystem sees it: the wall clock that stamps jobs and
// statuses, and the waits between attempts and monitor cycles. The till runs
// on the real clock; tests hand their own PrintTiming to what they build (the
// job history, the status and HTML print commands) with a fixed clock, waits
// shrunk by `scale` and an observer of every wait asked for.
#pragma once

#include <asio/awaitable.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

#include "printing/status/status_query.h"

namespace tivra::printing {

struct PrintTiming {
  std::function<std::chrono::system_clock::time_point()> now = [] { return std::chrono::system_clock::now(); };
  double scale = 1.0;  // real time spent per unit of nominal wait
  // How long a job's last bytes may sit in the till's send queue without the
  // printer taking any before the job counts as stopped partway: a time-out,
  // not a wait, so `scale` leaves it alone.
  std::chrono::milliseconds sent_limit{5000};
  // How long each status answer may take: past it the printer counts as one
  // that cannot answer, after a job (the job then counts as printed), in the
  // test print and in the status monitor's checks. A time-out too.
  std::chrono::milliseconds status_reply_limit{status_reply_limit_ms};
  // Told of every wait before it begins: what it is for and its nominal length.
  std::function<void(std::string_view purpose, std::chrono::milliseconds)> on_wait;
};

// The real clock and waits, shared by everything that is handed no other.
std::shared_ptr<const PrintTiming> real_print_timing();

// Waits `nominal` (scaled) on the calling task's executor.
asio::awaitable<void> print_wait(std::shared_ptr<const PrintTiming> timing, std::string_view purpose,
                                 std::chrono::milliseconds nominal);

// The real duration of a nominal wait.
std::chrono::nanoseconds scaled(const PrintTiming& timing, std::chrono::milliseconds nominal);

}  // namespace tivra::printing
