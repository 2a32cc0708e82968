#include "recovery/flow/context.h"

#include "core/time_text.h"

namespace tivra::recovery {

std::int64_t AppContext::now() const { return now_ms ? now_ms() : time_text::now_ms(); }

Screen AppContext::current_screen() {
  std::lock_guard lock(screen_mutex);
  return screen;
}

std::optional<std::string> AppContext::confirmed_user() {
  std::lock_guard lock(confirmed_by_mutex);
  return confirmed_by;
}

Screen publish_screen(AppContext& context, Screen screen) {
  std::lock_guard lock(context.screen_mutex);
  context.screen = screen;
  return screen;
}

}  // namespace tivra::recovery
