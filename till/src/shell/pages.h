// The live pages of the shell and the shell itself on the GLib main loop.
//
// A page is one running document that can call commands and hear events: a
// web view of a window, or one connection of the browser bridge. Several
// pages may share a window label (two bridge tabs of "main"). A page hears an
// event only after it subscribed to it ("plugin:event|listen"); a page that
// loads a new document starts with no subscriptions.
//
// `MainLoopShell` is the `Shell` of kernel/app.h for both the window and the
// bridge: it posts work to the default GLib main context, knows the windows
// by label and sends events to the subscribed pages.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/result.h"
#include "kernel/app.h"

namespace tivra::till::shell {

using PageId = std::uint64_t;

class Page {
 public:
  virtual ~Page() = default;
  virtual std::string label() const = 0;
  // Hands one event to the page's script. Main thread only.
  virtual void deliver(std::string_view event, const std::string& payload_json) = 0;
};

class PageRegistry {
 public:
  PageId add(std::shared_ptr<Page> page);
  void remove(PageId id);
  std::shared_ptr<Page> find(PageId id) const;

  // Subscribes the page to `event`; answers the subscription's identifier.
  Result<std::uint64_t> listen(PageId id, const std::string& event);
  // Ends one subscription; an unknown one is no error (the page may have
  // reloaded in between).
  void unlisten(PageId id, std::string_view event, std::uint64_t subscription);
  // The page began a new document: the old one's subscriptions are gone.
  void forget_subscriptions(PageId id);
  bool subscribed(PageId id, std::string_view event) const;

  // Hands the event once to every page with a subscription to it, outside
  // the registry's lock (a page may subscribe or leave while it is told).
  // Answers how many pages were told. Main thread only.
  std::size_t deliver(std::string_view event, const std::string& payload_json);

 private:
  struct Entry {
    std::shared_ptr<Page> page;
    std::map<std::string, std::set<std::uint64_t>, std::less<>> subscriptions;
  };
  mutable std::mutex mutex_;
  std::map<PageId, Entry> pages_;
  PageId next_page_ = 1;
  std::uint64_t next_subscription_ = 1;
};

// Marks the page whose call is being dispatched on this thread, for the
// plug-in commands that act on the calling page itself (event listening).
// Main-thread commands run inside dispatch_command, within this scope.
class CallingPage {
 public:
  explicit CallingPage(PageId id);
  ~CallingPage();
  CallingPage(const CallingPage&) = delete;
  CallingPage& operator=(const CallingPage&) = delete;
  static std::optional<PageId> current();

 private:
  std::optional<PageId> previous_;
};

// Sent to a window's own pages when the person asks to close the window (the
// window manager's close, or the page's "close" command) and a page listens
// to it: the window stays open, and the page closes it for real with its
// "destroy" command, or keeps it. Without a listening page the window closes
// at once; the desktop window also closes when its page's script does not
// take the request in time or is asked again before it took the first.
inline constexpr std::string_view close_requested_event = "tivra://close-requested";

// The kinds of a window operation's failure: the window has gone, or this
// shell cannot do what was asked of it.
namespace window_code {
inline constexpr const char* closed = "window.closed";
inline constexpr const char* unsupported = "window.unsupported";
}  // namespace window_code

// A window as the shell's window commands drive it. Every method runs on the
// main thread. The bridge's windows answer what a browser tab can.
class ShellWindow : public Window {
 public:
  virtual Result<void> close() = 0;    // as if the user closed it: see close_requested_event
  virtual Result<void> destroy() = 0;  // at once, without asking the page
  virtual Result<void> minimize() = 0;
  virtual Result<void> toggle_maximize() = 0;
  virtual Result<bool> is_maximized() = 0;
  virtual Result<bool> is_fullscreen() = 0;
  virtual Result<void> set_fullscreen(bool on) = 0;
  virtual Result<void> start_dragging() = 0;
  // Prints what the window's page shows, through the system's print dialog.
  virtual Result<void> print() = 0;
};

class MainLoopShell : public Shell, public std::enable_shared_from_this<MainLoopShell> {
 public:
  // The thread that builds the shell is its main thread; it must run the
  // default GLib main context.
  MainLoopShell();

  void post_main(std::function<void()> task) override;
  bool on_main_thread() const override;
  // Posts the delivery to the main thread; callable from any thread.
  Result<void> emit(std::string_view event, std::string payload_json) override;
  std::shared_ptr<Window> window(std::string_view label) override;

  PageRegistry& pages() { return *pages_; }

  // Main thread only.
  void add_window(std::shared_ptr<ShellWindow> window);
  void remove_window(std::string_view label);
  std::shared_ptr<ShellWindow> shell_window(std::string_view label);
  std::vector<std::string> window_labels() const;

  // How this shell opens a further window with a page path ("customer-display"
  // at "/display"): the window makes a web view, the bridge makes the label
  // known. Set once while the shell is built.
  using WindowOpener = std::function<Result<void>(const std::string& label, const std::string& path)>;
  void set_window_opener(WindowOpener opener) { opener_ = std::move(opener); }
  Result<void> open_window(const std::string& label, const std::string& path);

 private:
  std::thread::id main_thread_;
  std::shared_ptr<PageRegistry> pages_;
  std::map<std::string, std::shared_ptr<ShellWindow>, std::less<>> windows_;
  WindowOpener opener_;
};

}  // namespace tivra::till::shell
