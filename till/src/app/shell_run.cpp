// shell::run, where the start-up chooses between the window and the browser
// bridge: it alone links both, so neither module needs the other.
#include "shell/bridge/bridge.h"
#include "shell/shell.h"
#include "shell/window/window.h"

namespace tivra::till::shell {

Result<int> run(const Options& options, std::shared_ptr<Runtime> runtime, const CommandTable& commands, Hooks hooks,
                SingleInstance& instance) {
  if (options.mode == Options::Mode::bridge)
    return run_bridge(options, std::move(runtime), commands, std::move(hooks), instance);
  return run_window(options, std::move(runtime), commands, std::move(hooks), instance);
}

}  // namespace tivra::till::shell
