/*
 * Keeps the exit handler and the requested code under one mutex, and leaves the actual ending to a
 * task posted to the main thread.
 */
#include "kernel/app_exit.h"

#include <cstdlib>
#include <mutex>

#include "core/log.h"

namespace tivra::till {

namespace {

std::mutex g_mutex;
AppExitHandler g_handler;
std::optional<int> g_code;

}  // namespace

void set_app_exit_handler(AppExitHandler handler) {
  std::lock_guard lock(g_mutex);
  g_handler = std::move(handler);
  g_code.reset();
}

void request_app_exit(const App& app, int code) {
  AppExitHandler handler;
  {
    std::lock_guard lock(g_mutex);
    // The first request wins: after codes 0 and then 3, requested_exit_code() answers 0.
    if (!g_code) g_code = code;
    handler = g_handler;
  }
  // The task runs after this call may have returned, so it owns its handle.
  App copy = app;
  app.post_main([copy, handler, code]() mutable {
    if (handler) return handler(copy);
    log::flush();
    std::exit(code);
  });
}

std::optional<int> requested_exit_code() {
  std::lock_guard lock(g_mutex);
  return g_code;
}

}  // namespace tivra::till
