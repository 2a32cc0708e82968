/*
 * Writes one flushed line per Working screen, under a mutex, and drops every other screen.
 */
#include "recovery/flow/console_sink.h"

namespace tivra::recovery {

void ConsoleSink::publish(const Screen& screen) {
  const auto* working = std::get_if<screens::Working>(&screen);
  if (working == nullptr) return;
  std::lock_guard lock(mutex_);
  out_ << step_name(working->step) << '\n' << std::flush;
}

}  // namespace tivra::recovery
