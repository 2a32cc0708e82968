#include "shell/bridge/bridge.h"

#include <glib-unix.h>
#include <glib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <map>
#include <signal.h>

#include "core/json_write.h"
#include "core/log.h"
#include "glib_owned/g_owned.h"
#include "kernel/command_answer.h"
#include "shell/assets.h"
#include "shell/bridge/bridge_info.h"
#include "shell/bridge/bridge_ipc.h"
#include "shell/bridge/bridge_page.h"
#include "shell/bridge/bridge_server.h"
#include "shell/csp.h"
#include "shell/demo_printer.h"
#include "shell/pages.h"
#include "shell/shell_commands.h"
#include "shell/shell_global.h"

namespace tivra::till::shell {

namespace {

constexpr const char* target = "tivra_pos_lib::shell::bridge";

// One connection's page: its place in the page registry, and the flag its
// calls carry, set when the connection closes so work for it can stop.
struct OpenPage {
  PageId id = 0;
  std::shared_ptr<std::atomic<bool>> gone = std::make_shared<std::atomic<bool>>(false);
};

// Everything one running bridge owns. Replies that arrive after the bridge
// stopped find it gone through their weak handle and are dropped.
struct Bridge {
  std::shared_ptr<MainLoopShell> shell;
  std::unique_ptr<BridgeServer> server;
  std::map<BridgeServer::ConnectionId, OpenPage> pages;
  std::map<std::string, double, std::less<>> zoom;  // by window label
  GMainLoop* loop = nullptr;                        // run_bridge's own
};

// One open connection, as the page registry knows it.
class BridgePage : public Page {
 public:
  BridgePage(std::weak_ptr<Bridge> bridge, BridgeServer::ConnectionId id, std::string label)
      : bridge_(std::move(bridge)), id_(id), label_(std::move(label)) {}
  std::string label() const override { return label_; }
  void deliver(std::string_view event, const std::string& payload_json) override {
    if (auto bridge = bridge_.lock()) bridge->server->send(id_, event_message(event, payload_json));
  }

 private:
  std::weak_ptr<Bridge> bridge_;
  BridgeServer::ConnectionId id_;
  std::string label_;
};

// A window of the bridge: every page holding its token. What a browser tab
// cannot do (minimise, full screen, print through the system) answers as the
// window would when nothing changes.
class BridgeWindow : public ShellWindow {
 public:
  BridgeWindow(std::weak_ptr<Bridge> bridge, std::string label)
      : bridge_(std::move(bridge)), label_(std::move(label)) {}

  std::string label() const override { return label_; }

  Result<void> set_zoom(double factor) override {
    auto bridge = bridge_.lock();
    if (!bridge) return error("the browser bridge has stopped", window_code::closed);
    bridge->zoom[label_] = factor;
    send_to_pages(*bridge, zoom_message(factor));
    return {};
  }

  Result<void> eval(const std::string& script) override {
    auto bridge = bridge_.lock();
    if (!bridge) return error("the browser bridge has stopped", window_code::closed);
    // The bridge runs no scripts in a browser; reloading is the one the till asks for.
    if (script != "window.location.reload()")
      return error("the browser bridge runs no scripts in its pages", window_code::unsupported);
    send_to_pages(*bridge, reload_message());
    return {};
  }

  Result<void> unminimize() override { return {}; }
  Result<void> show() override { return {}; }
  Result<void> set_focus() override { return {}; }
  Result<void> minimize() override { return {}; }
  Result<void> toggle_maximize() override { return {}; }
  Result<bool> is_maximized() override { return false; }
  Result<bool> is_fullscreen() override { return false; }
  Result<void> set_fullscreen(bool) override {
    return error("a browser tab cannot be switched to full screen by the till", window_code::unsupported);
  }
  Result<void> start_dragging() override { return {}; }
  Result<void> print() override {
    return error("printing a page is not available through the browser bridge", window_code::unsupported);
  }

  // A browser tab's own close cannot be held by the till: the close asked
  // here is the page's "close" command, which stands for the person's.
  Result<void> close() override {
    auto bridge = bridge_.lock();
    if (!bridge) return error("the browser bridge has stopped", window_code::closed);
    std::size_t told = 0;
    for (auto id : bridge->server->connections_of(label_)) {
      auto page = bridge->pages.find(id);
      if (page == bridge->pages.end() || !bridge->shell->pages().subscribed(page->second.id, close_requested_event))
        continue;
      bridge->server->send(id, event_message(close_requested_event, "null"));
      ++told;
    }
    if (told == 0) return destroy();
    return {};
  }
  Result<void> destroy() override {
    auto bridge = bridge_.lock();
    if (!bridge) return error("the browser bridge has stopped", window_code::closed);
    // Closing window "main" ends the till, as in the desktop window.
    if (label_ == "main") g_main_loop_quit(bridge->loop);
    else bridge->shell->remove_window(label_);
    return {};
  }

 private:
  void send_to_pages(Bridge& bridge, const std::string& message) {
    for (auto id : bridge.server->connections_of(label_)) bridge.server->send(id, message);
  }

  std::weak_ptr<Bridge> bridge_;
  std::string label_;
};

gboolean quit_on_signal(gpointer loop) {
  log::info(target, "the browser bridge was asked to stop");
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_CONTINUE;
}

// One message from a page: read, dispatch with the page's own label, answer
// on the main thread whichever thread the command finished on.
void on_page_message(const std::shared_ptr<Bridge>& bridge, App& app, const CommandTable& commands,
                     BridgeServer::ConnectionId id, const std::string& label, const std::string& text) {
  auto read = read_page_call(text);
  if (!read) {
    const PageCallError& failure = read.error();
    log::warn(target,
              fmt::format("a page of window {} sent a message that is no command call: {}", label, failure.message()));
    bridge->server->send(id, answer_message(failure.id, failure_answer(failure)));
    return;
  }
  auto& call = *read;
  std::weak_ptr<Bridge> weak = bridge;
  const std::uint64_t call_id = call.id;
  Reply reply = [weak, app, id, call_id](Answer answer) {
    app.post_main([weak, id, call_id, answer = std::move(answer)] {
      if (auto alive = weak.lock()) alive->server->send(id, answer_message(call_id, answer));
    });
  };
  Invoke invoke{std::move(call.command), std::move(call.args), label};
  auto page = bridge->pages.find(id);
  std::optional<CallingPage> scope;
  if (page != bridge->pages.end()) {
    scope.emplace(page->second.id);
    invoke.page_gone = page->second.gone;
  }
  dispatch_command(app, commands, std::move(invoke), std::move(reply));
}

void on_page_opened(const std::shared_ptr<Bridge>& bridge, App& app, const Hooks& hooks, BridgeServer::ConnectionId id,
                    const std::string& label) {
  bridge->pages[id].id = bridge->shell->pages().add(std::make_shared<BridgePage>(bridge, id, label));
  if (auto zoom = bridge->zoom.find(label); zoom != bridge->zoom.end())
    bridge->server->send(id, zoom_message(zoom->second));
  if (hooks.on_page_load) {
    hooks.on_page_load(app, label, false);
    hooks.on_page_load(app, label, true);
  }
}

void on_page_closed(const std::shared_ptr<Bridge>& bridge, BridgeServer::ConnectionId id) {
  auto page = bridge->pages.find(id);
  if (page == bridge->pages.end()) return;
  page->second.gone->store(true);
  bridge->shell->pages().remove(page->second.id);
  bridge->pages.erase(page);
}

Result<void> start_server(const std::shared_ptr<Bridge>& bridge, App& app, const CommandTable& commands,
                          const Hooks& hooks, const Options& options) {
  auto tokens = BridgeTokens::generate({std::begin(bridge_window_labels), std::end(bridge_window_labels)});
  if (!tokens) return std::move(tokens).take_error();
  BridgeServerConfig config;
  config.port = options.bridge_port;
  config.assets = &embedded_asset_table();
  config.script =
      bridge_script(shell_global_source(), shell_platform(), api_origin_from_env(), demo_printer_from_env());
  config.content_security_policy = page_policy(embedded_asset_table(), {}, {csp_hash_of(config.script)});
  std::weak_ptr<Bridge> weak = bridge;
  BridgeServer::Handlers handlers;
  handlers.opened = [weak, app, &hooks](BridgeServer::ConnectionId id, const std::string& label) mutable {
    if (auto b = weak.lock()) on_page_opened(b, app, hooks, id, label);
  };
  handlers.message = [weak, app, &commands](BridgeServer::ConnectionId id, const std::string& label,
                                            std::string text) mutable {
    if (auto b = weak.lock()) on_page_message(b, app, commands, id, label, text);
  };
  handlers.closed = [weak](BridgeServer::ConnectionId id) {
    if (auto b = weak.lock()) on_page_closed(b, id);
  };
  auto server = BridgeServer::start(std::move(config), std::move(tokens).value(), std::move(handlers));
  if (!server) return std::move(server).take_error();
  bridge->server = std::move(server).value();
  return {};
}

// Window "main" exists from the start, so the size restored at setup has a
// window to apply to; a further window becomes known when the page asks for
// it (its pages are opened with that window's token).
void install_windows(const std::shared_ptr<Bridge>& bridge) {
  std::weak_ptr<Bridge> weak = bridge;
  bridge->shell->add_window(std::make_shared<BridgeWindow>(weak, "main"));
  bridge->shell->set_window_opener([weak](const std::string& label, const std::string&) -> Result<void> {
    auto b = weak.lock();
    if (!b) return error("the browser bridge has stopped", window_code::closed);
    if (!b->server->tokens().token_of(label)) return error(fmt::format("the browser bridge has no window {}", label));
    if (!b->shell->shell_window(label)) b->shell->add_window(std::make_shared<BridgeWindow>(weak, label));
    return {};
  });
}

}  // namespace

Result<int> run_bridge(const Options& options, std::shared_ptr<Runtime> runtime, const CommandTable& commands,
                       Hooks hooks, SingleInstance& instance) {
  // The loop outlives the bridge, whose windows may still quit it.
  glib::Owned<GMainLoop> loop(g_main_loop_new(nullptr, FALSE));
  auto bridge = std::make_shared<Bridge>();
  bridge->shell = std::make_shared<MainLoopShell>();
  bridge->loop = loop.get();
  App app(bridge->shell, std::move(runtime));

  // The shell's plug-in commands join the till's, unless the caller added them.
  CommandTable table = commands;
  if (table.find("plugin:event|listen") == nullptr) register_shell_commands(table);

  install_windows(bridge);

  if (auto started = start_server(bridge, app, table, hooks, options); !started) return std::move(started).take_error();
  const std::uint16_t port = bridge->server->port();
  if (options.bridge_info_file) {
    if (auto written = write_bridge_info(*options.bridge_info_file, port, bridge->server->tokens()); !written)
      return error("the browser bridge could not write its info file: " + written.error().message());
  }
  // The info file describes a running bridge only: its tokens die with it.
  auto forget_info = [&options] {
    std::error_code ignored;
    if (options.bridge_info_file) std::filesystem::remove(*options.bridge_info_file, ignored);
  };
  if (hooks.setup) {
    if (auto ready = hooks.setup(app); !ready) {
      std::fprintf(stderr, "%s\n", ready.error().message().c_str());
      bridge.reset();
      forget_info();
      return 101;
    }
  }
  instance.listen([app, on_second = hooks.on_second_instance]() mutable {
    if (on_second) on_second(app);
  });
  std::printf("Open http://127.0.0.1:%u/?token=%s\n", port, bridge->server->tokens().token_of("main")->c_str());
  std::fflush(stdout);
  log::info(target, fmt::format("the browser bridge serves the till at http://127.0.0.1:{}/", port));

  const guint on_int = g_unix_signal_add(SIGINT, quit_on_signal, loop.get());
  const guint on_term = g_unix_signal_add(SIGTERM, quit_on_signal, loop.get());
  g_main_loop_run(loop.get());
  g_source_remove(on_int);
  g_source_remove(on_term);
  bridge.reset();
  forget_info();
  return 0;
}

}  // namespace tivra::till::shell
