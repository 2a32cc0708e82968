/*
 * Replaces the context's screen under screen_mutex, then returns that same screen.
 */
#include "recovery/flow/context.h"

namespace tivra::recovery {

Screen publish_screen(AppContext& context, Screen screen) {
  std::lock_guard lock(context.screen_mutex);
  context.screen = screen;
  return screen;
}

}  // namespace tivra::recovery
