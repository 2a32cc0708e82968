// The desktop shell: the GLib main loop with either the till's window
// (WebKitGTK, in shell/window) or the browser bridge (the same page served on
// a loopback port, commands and events over a WebSocket, in shell/bridge),
// the pages it shows, and the single-instance hand-off.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/result.h"
#include "kernel/app.h"
#include "kernel/dispatcher.h"

namespace tivra::printing {
class PrintSurfaceHost;
}  // namespace tivra::printing

namespace tivra::till::shell {

struct Options {
  enum class Mode { window, bridge };
  Mode mode = Mode::window;
  // Bridge: the loopback port (0 picks a free one) and the 0600 file that
  // receives the address and the per-start tokens for tests.
  std::uint16_t bridge_port = 0;
  std::optional<std::filesystem::path> bridge_info_file;
  // Window: create the view for a WebDriver session.
  bool automation = false;
};

// What the start-up hands to the shell.
struct Hooks {
  // Takes the print surfaces of a shell that has them (the window's), once,
  // before any page exists.
  std::function<void(std::shared_ptr<printing::PrintSurfaceHost>)> offer_print_surfaces;
  // The setup step, called once after window "main" was created; an error
  // ends the start with exit code 101 and the text on standard error.
  std::function<Result<void>(App&)> setup;
  // A page of `label` began (finished == false) or finished loading.
  std::function<void(App&, const std::string& label, bool finished)> on_page_load;
  // A later start of the program reached this till.
  std::function<void(App&)> on_second_instance;
  // A menu item with this identifier was chosen.
  std::function<void(App&, const std::string& item)> on_menu_event;
};

class SingleInstance;

// Builds the shell, creates window "main" (1280 x 800, "index.html"), calls
// the hooks and runs the main loop until the till closes. Answers the exit
// code, or the shell's error when it could not be built or run.
Result<int> run(const Options& options, std::shared_ptr<Runtime> runtime, const CommandTable& commands, Hooks hooks,
                SingleInstance& instance);

// The single-instance hand-off over a per-user Unix-domain socket.
class SingleInstance {
 public:
  // Asks a running till to come forward. When one answered, handed_over() is
  // true and this start should end; otherwise this process now owns the
  // socket and listens on it once the shell runs.
  static Result<std::unique_ptr<SingleInstance>> claim(const std::filesystem::path& socket_path);
  virtual ~SingleInstance() = default;
  virtual bool handed_over() const = 0;
  // Calls `on_request` on the main loop for every later start.
  virtual void listen(std::function<void()> on_request) = 0;
};

// The socket of this user and data folder: in $XDG_RUNTIME_DIR, named after
// the data folder ("tivra-<8 hex digits>.sock"), else "tivra.sock" in the data
// folder; a path too long for a socket falls back to the user's own folder
// under the temporary one.
std::filesystem::path default_instance_socket();

}  // namespace tivra::till::shell
