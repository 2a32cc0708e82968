// The program's recovery window: the command line's language and the run's
// context handed to the window's own event loop.
#include "recovery/src/window_link.h"

#include "recovery/window/window.h"

namespace tivra::recovery {
namespace {

window::Lang window_language(Lang lang) {
  switch (lang) {
    case Lang::Ar:
      return window::Lang::Arabic;
    case Lang::Fr:
      return window::Lang::French;
    case Lang::En:
      break;
  }
  return window::Lang::English;
}

class SoftwareWindow : public WindowOpener {
 public:
  Result<void> open(std::optional<Lang> lang, const ContextPtr& context, FlowWorkerStart worker_start,
                    std::optional<std::chrono::seconds> auto_close) override {
    window::WindowOptions options;
    if (lang) options.language = window_language(*lang);
    options.context = context;
    if (worker_start) options.start_worker = [start = std::move(worker_start)](SinkPtr sink) { start(sink); };
    if (auto_close) options.auto_close = *auto_close;
    return window::open_window(std::move(options));
  }
};

}  // namespace

std::unique_ptr<WindowOpener> built_in_window() { return std::make_unique<SoftwareWindow>(); }

}  // namespace tivra::recovery
