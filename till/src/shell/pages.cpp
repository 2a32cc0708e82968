/*
 * Keeps the live pages with their subscriptions, and carries work and events from other threads to
 * the main loop. An emitted event becomes a posted task; when the loop runs it, the registry picks
 * the subscribed pages under its mutex and tells them after letting go of it. The window map has
 * no lock and relies on being used from the main thread alone.
 */
#include "shell/pages.h"

#include <glib.h>

#include <exception>

#include "core/log.h"

namespace tivra::till::shell {

namespace {

constexpr std::string_view log_target = "tivra_pos_lib::shell";

// One value per thread, so a call dispatched on one thread is not seen as the caller on another.
thread_local std::optional<PageId> calling_page;

gboolean run_posted(gpointer data) {
  auto* task = static_cast<std::function<void()>*>(data);
  // An exception must not unwind through the C main loop.
  try {
    (*task)();
  } catch (const std::exception& e) {
    log::error(log_target, std::string("a task on the main thread failed: ") + e.what());
  } catch (...) {
    log::error(log_target, "a task on the main thread failed");
  }
  return G_SOURCE_REMOVE;
}

// The source's destroy notification owns the task: it runs after run_posted and also when the
// source is removed before its turn. run_posted must therefore not delete the task itself.
void drop_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

PageId PageRegistry::add(std::shared_ptr<Page> page) {
  std::lock_guard lock(mutex_);
  // Identifiers count up and are not reused, so a stale one finds nothing instead of a newer page.
  PageId id = next_page_++;
  pages_[id] = Entry{std::move(page), {}};
  return id;
}

void PageRegistry::remove(PageId id) {
  // Locals are destroyed in reverse order, so this must stay declared before the lock. A page
  // whose destructor calls the registry would otherwise deadlock on the non-recursive mutex.
  std::shared_ptr<Page> leaving;  // released outside the lock
  std::lock_guard lock(mutex_);
  auto it = pages_.find(id);
  if (it == pages_.end()) return;
  leaving = std::move(it->second.page);
  pages_.erase(it);
}

std::shared_ptr<Page> PageRegistry::find(PageId id) const {
  std::lock_guard lock(mutex_);
  auto it = pages_.find(id);
  return it == pages_.end() ? nullptr : it->second.page;
}

Result<std::uint64_t> PageRegistry::listen(PageId id, const std::string& event) {
  std::lock_guard lock(mutex_);
  auto it = pages_.find(id);
  if (it == pages_.end()) return error("the page that asked to listen is gone");
  // The counter is shared by all pages and events, so an identifier left over from an old document
  // matches no later subscription.
  std::uint64_t subscription = next_subscription_++;
  it->second.subscriptions[event].insert(subscription);
  return subscription;
}

void PageRegistry::unlisten(PageId id, std::string_view event, std::uint64_t subscription) {
  std::lock_guard lock(mutex_);
  auto it = pages_.find(id);
  if (it == pages_.end()) return;
  auto& subscriptions = it->second.subscriptions;
  auto found = subscriptions.find(event);
  if (found == subscriptions.end()) return;
  found->second.erase(subscription);
  // subscribed and deliver look only for the event's key, so an empty set left behind would still
  // count as listening.
  if (found->second.empty()) subscriptions.erase(found);
}

void PageRegistry::forget_subscriptions(PageId id) {
  std::lock_guard lock(mutex_);
  auto it = pages_.find(id);
  if (it != pages_.end()) it->second.subscriptions.clear();
}

bool PageRegistry::subscribed(PageId id, std::string_view event) const {
  std::lock_guard lock(mutex_);
  auto it = pages_.find(id);
  return it != pages_.end() && it->second.subscriptions.find(event) != it->second.subscriptions.end();
}

std::size_t PageRegistry::deliver(std::string_view event, const std::string& payload_json) {
  // The copied pointers keep each page alive through the loop. A page removed after the copy is
  // still told, and one with three subscriptions to the event is told once.
  std::vector<std::shared_ptr<Page>> listeners;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, entry] : pages_)
      if (entry.subscriptions.find(event) != entry.subscriptions.end()) listeners.push_back(entry.page);
  }
  for (const auto& page : listeners) page->deliver(event, payload_json);
  return listeners.size();
}

// The old value is saved before the new one is set, so nested calls restore the outer page when
// the inner scope ends.
CallingPage::CallingPage(PageId id) : previous_(calling_page) { calling_page = id; }

CallingPage::~CallingPage() { calling_page = previous_; }

std::optional<PageId> CallingPage::current() { return calling_page; }

MainLoopShell::MainLoopShell() : main_thread_(std::this_thread::get_id()), pages_(std::make_shared<PageRegistry>()) {}

// Always through an idle source, never run in place, even when called on the
// main thread: "soon" must not mean "inside the caller's own frame".
void MainLoopShell::post_main(std::function<void()> task) {
  // The default priority puts tasks level with ordinary events; the usual idle priority would let
  // a busy loop hold them back.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(task)), drop_posted);
}

bool MainLoopShell::on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

Result<void> MainLoopShell::emit(std::string_view event, std::string payload_json) {
  // Captures the registry rather than the shell, so a pending task stays valid after the shell is
  // gone. The event name is copied because the caller's view may not last until then.
  post_main([pages = pages_, event = std::string(event), payload = std::move(payload_json)] {
    pages->deliver(event, payload);
  });
  // Success means only that the delivery was posted, not that a page heard it.
  return {};
}

std::shared_ptr<Window> MainLoopShell::window(std::string_view label) { return shell_window(label); }

void MainLoopShell::add_window(std::shared_ptr<ShellWindow> window) {
  auto label = window->label();
  // A window already known under this label is replaced.
  windows_[label] = std::move(window);
}

void MainLoopShell::remove_window(std::string_view label) {
  // The map can look up a string_view without building a string, so the entry is found first and
  // erased by iterator.
  auto it = windows_.find(label);
  if (it != windows_.end()) windows_.erase(it);
}

std::shared_ptr<ShellWindow> MainLoopShell::shell_window(std::string_view label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

std::vector<std::string> MainLoopShell::window_labels() const {
  std::vector<std::string> labels;
  for (const auto& [label, _] : windows_) labels.push_back(label);
  return labels;
}

Result<void> MainLoopShell::open_window(const std::string& label, const std::string& path) {
  if (!opener_) return error("this shell cannot open further windows");
  return opener_(label, path);
}

}  // namespace tivra::till::shell
