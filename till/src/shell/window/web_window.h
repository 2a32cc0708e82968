// The till's window on WebKitGTK: a GTK window holding one web view that
// shows a page of the embedded asset table through the application's own
// scheme "tivra", with the shell's global object injected before the page's
// scripts, commands from the page through a script-message handler with
// reply, and events to the page as a function call with JSON arguments.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/result.h"
#include "kernel/dispatcher.h"
#include "shell/assets.h"
#include "shell/pages.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace tivra::till::shell {

// The application's own URL scheme and the host its pages are served under.
inline constexpr const char* app_scheme = "tivra";
inline constexpr const char* app_origin = "tivra://localhost";
// Sent to a window's own page whenever the window changes size, or is
// maximised, restored or made full screen: {width, height}.
inline constexpr std::string_view resize_event = "tivra://resize";

struct WindowSpec {
  std::string label;
  std::string path;  // of the page in the asset table: "/index.html"
  std::string title = "Tivra POS";
  int width = 1280;
  int height = 800;
  bool automation = false;  // the view is driven by a WebDriver session
};

// What every window of one shell shares.
struct WindowServices {
  std::shared_ptr<MainLoopShell> shell;
  std::shared_ptr<App> app;
  const CommandTable* commands = nullptr;
  // A page of `label` began (finished == false) or finished loading.
  std::function<void(const std::string& label, bool finished)> on_page_load;
  // The window is gone (closed by the user or by a command).
  std::function<void(const std::string& label)> on_closed;
  // How long a listening page's script has to take a close request before
  // the window closes anyway (its web process hangs).
  std::chrono::milliseconds close_answer_limit = std::chrono::seconds(5);
};

// Serves `assets` under the scheme "tivra" of the default web context, every
// answer with the content-security policy `policy`, and marks the scheme as
// secure (storage, the lock manager and crypto.randomUUID need a secure
// context). Once per process, before the first window.
void register_app_scheme(const AssetTable& assets, std::string policy);

class WebWindow final : public ShellWindow, public Page, public std::enable_shared_from_this<WebWindow> {
 public:
  // Builds and shows the window, adds it to the shell's windows and pages,
  // and starts loading its page. Main thread only.
  static Result<std::shared_ptr<WebWindow>> open(const WindowServices& services, WindowSpec spec);
  ~WebWindow() override;

  std::string label() const override { return spec_.label; }
  Result<void> set_zoom(double factor) override;
  Result<void> unminimize() override;
  Result<void> show() override;
  Result<void> set_focus() override;
  Result<void> eval(const std::string& script) override;

  Result<void> close() override;
  Result<void> destroy() override;
  Result<void> minimize() override;
  Result<void> toggle_maximize() override;
  Result<bool> is_maximized() override;
  Result<bool> is_fullscreen() override;
  Result<void> set_fullscreen(bool on) override;
  Result<void> start_dragging() override;
  Result<void> print() override;

  void deliver(std::string_view event, const std::string& payload_json) override;

  PageId page_id() const { return page_; }
  // A close request was sent to the page, whose script has not taken it yet.
  bool close_request_pending() const { return close_ask_ != nullptr; }
  GtkWidget* gtk_window() const { return window_; }
  WebKitWebView* view() const { return view_; }

 private:
  WebWindow(const WindowServices& services, WindowSpec spec);
  Result<void> build();
  void tell_resized();
  // The person asked to close: true when the page was asked and the close
  // waits for it.
  bool hold_close_for_page();

  // The GTK and WebKit signal handlers (main thread).
  struct Signals;
  friend struct Signals;
  // One call from the page (a JSCValue and its WebKitScriptMessageReply).
  void dispatch(void* value, void* reply);

  WindowServices services_;
  WindowSpec spec_;
  PageId page_ = 0;
  // Set when the document showing now goes away; its calls carry it.
  std::shared_ptr<std::atomic<bool>> document_gone_ = std::make_shared<std::atomic<bool>>(false);
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  // A close request sent to the page that its script has not taken yet.
  struct CloseAsk;
  std::shared_ptr<CloseAsk> close_ask_;
  bool fullscreen_ = false;
  int last_width_ = 0;
  int last_height_ = 0;
};

}  // namespace tivra::till::shell
