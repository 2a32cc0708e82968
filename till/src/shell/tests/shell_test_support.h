// Test doubles of the shell: a page that records what it is told, a window
// that records what it is asked, and the GLib main context pumped in place.
#pragma once

#include <glib.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "shell/pages.h"

namespace tivra::till::shell::testing {

class RecordingPage : public Page {
 public:
  explicit RecordingPage(std::string label) : label_(std::move(label)) {}
  std::string label() const override { return label_; }
  void deliver(std::string_view event, const std::string& payload_json) override {
    heard.push_back(std::string(event) + " " + payload_json);
    if (on_deliver) on_deliver();
  }
  std::vector<std::string> heard;
  std::function<void()> on_deliver;

 private:
  std::string label_;
};

class RecordingWindow : public ShellWindow {
 public:
  explicit RecordingWindow(std::string label) : label_(std::move(label)) {}
  std::string label() const override { return label_; }
  Result<void> set_zoom(double) override { return note("set_zoom"); }
  Result<void> unminimize() override { return note("unminimize"); }
  Result<void> show() override { return note("show"); }
  Result<void> set_focus() override { return note("set_focus"); }
  Result<void> eval(const std::string&) override { return note("eval"); }
  Result<void> close() override { return note("close"); }
  Result<void> destroy() override { return note("destroy"); }
  Result<void> minimize() override { return note("minimize"); }
  Result<void> toggle_maximize() override {
    maximized = !maximized;
    return note("toggle_maximize");
  }
  Result<bool> is_maximized() override { return maximized; }
  Result<bool> is_fullscreen() override { return fullscreen; }
  Result<void> set_fullscreen(bool on) override {
    fullscreen = on;
    return note(on ? "fullscreen on" : "fullscreen off");
  }
  Result<void> start_dragging() override { return note("start_dragging"); }
  Result<void> print() override { return note("print"); }

  std::vector<std::string> calls;
  bool maximized = false;
  bool fullscreen = false;
  std::string failure;  // when set, every operation fails with it

 private:
  Result<void> note(std::string call) {
    if (!failure.empty()) return error(failure);
    calls.push_back(std::move(call));
    return {};
  }
  std::string label_;
};

// Runs the default main context until `done` holds or `limit` passes. The
// limit only ends a test that hangs: a web process started on a machine busy
// with builds can take many seconds to load its first page.
inline bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

// Runs whatever the default main context has ready now.
inline void pump_ready() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

}  // namespace tivra::till::shell::testing
