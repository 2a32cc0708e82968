/*
 * Keeps a small table of failed addresses, each with its error and the time it was noted. All
 * access goes through one mutex, as copies of a cache share the object. Expired entries are
 * dropped when recent asks for them, or pushed out by remember when the table is full.
 */
#include "printing/logo/logo_failures.h"

#include <algorithm>
#include <fmt/format.h>

namespace tivra::printing {

LogoFailures::LogoFailures(Clock clock, std::chrono::milliseconds hold) : clock_(std::move(clock)), hold_(hold) {}

std::optional<PrinterError> LogoFailures::recent(const std::string& url) {
  std::lock_guard lock(mutex_);
  auto it = failures_.find(url);
  if (it == failures_.end()) return std::nullopt;
  const auto since = clock_() - it->second.at;
  if (since >= hold_) {
    failures_.erase(it);
    return std::nullopt;
  }
  // Whole seconds are cut off, so one is added: with 1 ms left the text says 1 s, not 0 s.
  const auto left = std::chrono::duration_cast<std::chrono::seconds>(hold_ - since).count() + 1;
  const PrinterError& failed = it->second.error;
  return PrinterError(failed.kind(),
                      fmt::format("{} (the last download failed; asked again in {} s)", failed.payload(), left));
}

void LogoFailures::remember(const std::string& url, const PrinterError& failure) {
  std::lock_guard lock(mutex_);
  // An address already in the table replaces its own entry, so nothing else has to give way.
  if (failures_.size() >= logo_failures_kept && !failures_.contains(url)) {
    auto oldest = std::min_element(failures_.begin(), failures_.end(),
                                   [](const auto& a, const auto& b) { return a.second.at < b.second.at; });
    failures_.erase(oldest);
  }
  failures_.insert_or_assign(url, Failure{failure, clock_()});
}

void LogoFailures::forget(const std::string& url) {
  std::lock_guard lock(mutex_);
  failures_.erase(url);
}

}  // namespace tivra::printing
