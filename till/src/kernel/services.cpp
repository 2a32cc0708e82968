#include "kernel/services.h"

namespace tivra::till {

void PageEvents::join(const App& app) {
  std::lock_guard lock(mutex_);
  app_ = app;
}

void PageEvents::emit(std::string_view event, std::string payload_json) const {
  std::optional<App> app;
  {
    std::lock_guard lock(mutex_);
    app = app_.lock();
  }
  // Sent outside the lock: the shell may take locks of its own.
  if (app) (void)app->emit(event, std::move(payload_json));
}

Services services_of(Runtime& runtime, std::shared_ptr<PageEvents> events) {
  return {runtime.async().get_executor(), &runtime.blocking(),
          [events = std::move(events)](std::string_view event, std::string payload) {
            events->emit(event, std::move(payload));
          }};
}

}  // namespace tivra::till
