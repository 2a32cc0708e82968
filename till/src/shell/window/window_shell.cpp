/*
 * Brings the till up in a GTK window and stays in the main loop until no window is left. The
 * shell, the command table, the page schemes and the loop are made first, then bundled into one
 * set of services that the main window and any later window are opened with. Closing a window
 * reports back through those services, which is what ends the loop. Windows are destroyed before
 * the return because the services point at objects living on this function's stack.
 */
#include "shell/window/window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

#include "core/log.h"
#include "shell/assets.h"
#include "shell/csp.h"
#include "shell/shell.h"
#include "shell/shell_commands.h"
#include "shell/window/print_surface.h"
#include "shell/window/web_window.h"
#include "shell/window/webkit_owned.h"

namespace tivra::till::shell {

namespace {

constexpr std::string_view log_target = "tivra_pos_lib::shell";
constexpr int exit_failed_setup = 101;

WindowSpec main_window_spec(bool automation) {
  return WindowSpec{.label = "main",
                    .path = "/index.html",
                    .title = "Tivra POS",
                    .width = 1280,
                    .height = 800,
                    .automation = automation};
}

// Further windows the page may ask for; only the customer display so far.
Result<WindowSpec> further_window_spec(const std::string& label, const std::string& path) {
  // The label is the only thing checked here; the path goes into the spec as the page gave it.
  // Automation keeps its default of false, so a WebDriver session gets no view but the main one.
  if (label != "customer-display") return error("the till has no window " + label);
  return WindowSpec{.label = label, .path = path, .title = "Orders", .width = 1280, .height = 720};
}

// A WebDriver session drives window "main": the session's new view is the
// main window's own.
void allow_automation(MainLoopShell& shell) {
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_set_automation_allowed(context, TRUE);
  // The handlers receive the shell as a bare pointer and hold no reference to it. Window "main" is
  // looked up only when a session asks for a view, so connecting before that window exists is
  // fine.
  g_signal_connect(context, "automation-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                     glib::Owned<WebKitApplicationInfo> info(webkit_application_info_new());
                     webkit_application_info_set_name(info.get(), "tivra");
                     webkit_automation_session_set_application_info(session, info.get());
                     g_signal_connect(session, "create-web-view",
                                      G_CALLBACK(+[](WebKitAutomationSession*, gpointer owner) -> WebKitWebView* {
                                        auto window = std::dynamic_pointer_cast<WebWindow>(
                                            static_cast<MainLoopShell*>(owner)->shell_window("main"));
                                        return window ? window->view() : nullptr;
                                      }),
                                      data);
                   }),
                   &shell);
}

void destroy_windows(MainLoopShell& shell) {
  // Each label is looked up again, so a window already gone is skipped, and one that fails to
  // close does not keep the others open.
  for (const auto& label : shell.window_labels())
    if (auto window = shell.shell_window(label)) (void)window->destroy();
}

}  // namespace

Result<int> run_window(const Options& options, std::shared_ptr<Runtime> runtime, const CommandTable& commands,
                       Hooks hooks, SingleInstance& instance) {
  // Unlike gtk_init, which ends the process when there is no display, this check lets the caller
  // receive an error.
  if (!gtk_init_check(nullptr, nullptr)) return error("the window cannot open: GTK found no display");
  auto shell = std::make_shared<MainLoopShell>();
  auto app = std::make_shared<App>(shell, std::move(runtime));

  // The shell's own commands join the till's, unless the caller added them.
  CommandTable table = commands;
  // One name stands for the whole set: if it is present, none of the shell's commands are added.
  if (table.find("plugin:event|listen") == nullptr) register_shell_commands(table);

  const AssetTable& assets = embedded_asset_table();
  register_app_scheme(assets, page_policy(assets));
  register_document_scheme();
  if (hooks.offer_print_surfaces) hooks.offer_print_surfaces(make_print_surfaces(*app));

  glib::Owned<GMainLoop> owned_loop(g_main_loop_new(nullptr, FALSE));
  GMainLoop* loop = owned_loop.get();
  WindowServices services;
  services.shell = shell;
  services.app = app;
  services.commands = &table;
  services.on_page_load = [app, on_load = hooks.on_page_load](const std::string& label, bool finished) {
    if (on_load) on_load(*app, label, finished);
  };
  // The till ends when its last window has closed.
  std::weak_ptr<MainLoopShell> weak_shell = shell;
  // The closed window must already have left the shell's list. With "main" and "customer-display"
  // open, closing "main" leaves one label and the loop runs on; closing the other leaves none and
  // quits it.
  services.on_closed = [loop, weak_shell](const std::string&) {
    auto alive = weak_shell.lock();
    if (!alive || alive->window_labels().empty()) g_main_loop_quit(loop);
  };
  // Captures a copy of the services, so every field must be filled in above; one set later would
  // be missing from the windows opened here.
  shell->set_window_opener([services](const std::string& label, const std::string& path) -> Result<void> {
    auto spec = further_window_spec(label, path);
    if (!spec.ok()) return std::move(spec).take_error();
    auto opened = WebWindow::open(services, std::move(*spec));
    if (!opened.ok()) return std::move(opened).take_error();
    return {};
  });
  instance.listen([app, on_second = hooks.on_second_instance] {
    if (on_second) on_second(*app);
  });

  if (options.automation) allow_automation(*shell);
  auto main_window = WebWindow::open(services, main_window_spec(options.automation));
  if (!main_window.ok()) return std::move(main_window).take_error();
  if (hooks.setup) {
    if (auto set_up = hooks.setup(*app); !set_up.ok()) {
      std::fprintf(stderr, "%s\n", set_up.error().message().c_str());
      destroy_windows(*shell);
      // A failed setup is a normal result carrying exit code 101, not an error; its message has
      // already gone to stderr.
      return exit_failed_setup;
    }
  }
  log::info(log_target, "the till's window is open");
  g_main_loop_run(loop);
  destroy_windows(*shell);
  // The opener's copy of the services holds the shell that holds the opener; clearing it breaks
  // that cycle so the shell can be freed.
  shell->set_window_opener(nullptr);
  return 0;
}

}  // namespace tivra::till::shell
