// One connection to a D-Bus bus, served by a GLib main loop on a thread of
// its own, for the Bluetooth LE layer over BlueZ. Calls are awaited from
// tasks of the asynchronous runtime and resume them on their own executor;
// signal handlers run on the bus thread. Every call has a time limit, so no
// task waits on the bus for ever.
#pragma once

#include <gio/gio.h>

#include <asio/awaitable.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "core/result.h"

#include "glib_owned/g_owned.h"

namespace tivra::printing {

// A call that did not succeed, in the service's or the bus's own words.
struct DbusFailure {
  std::string text;
  std::string error_name;  // "org.bluez.Error.Failed"; empty when the bus gave none
  bool timed_out = false;
  const std::string& message() const { return text; }
};
using DbusReply = Expected<glib::Owned<GVariant>, DbusFailure>;

// The limit GDBus applies by itself (25 s), for calls that have none of
// their own.
inline constexpr std::chrono::milliseconds bus_default_limit{-1};

class DbusConnection : public std::enable_shared_from_this<DbusConnection> {
 public:
  using Opened = Result<std::shared_ptr<DbusConnection>>;
  // Connects to `address`, or to the system bus when it is empty (which
  // DBUS_SYSTEM_BUS_ADDRESS may name), within `limit`. Fails with the
  // bus's words.
  static asio::awaitable<Opened> open(std::string address, std::chrono::milliseconds limit);
  ~DbusConnection();
  DbusConnection(const DbusConnection&) = delete;
  DbusConnection& operator=(const DbusConnection&) = delete;

  // Calls `method` on `path` of `service`; `args` is a tuple (floating or
  // not; it is taken) or null. Waits for the reply at most `limit`.
  asio::awaitable<DbusReply> call(std::string service, std::string path, std::string interface, std::string method,
                                  GVariant* args, std::chrono::milliseconds limit);

  // A subscription to PropertiesChanged of one object; dropping it ends it.
  class Watch;
  using OnChange = std::function<void(std::string_view interface, GVariant* changed)>;
  // `on_change` runs on the bus thread with the interface and the changed
  // properties (a{sv}) from the moment this returns until the watch is
  // dropped, never after.
  std::unique_ptr<Watch> watch_properties(const std::string& service, const std::string& path, OnChange on_change);

 private:
  DbusConnection();
  // Runs `task` on the bus thread, soon (at once when called from it).
  void on_bus_thread(std::function<void()> task);

  glib::Owned<GMainContext> context_;
  glib::Owned<GMainLoop> loop_;
  glib::Owned<GDBusConnection> bus_;  // set once by open(), before anyone else sees the object
  std::thread thread_;
};

class DbusConnection::Watch {
 public:
  struct Shared;
  Watch(std::shared_ptr<DbusConnection> owner, std::shared_ptr<Shared> shared)
      : owner_(std::move(owner)), shared_(std::move(shared)) {}
  ~Watch();
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

 private:
  std::shared_ptr<DbusConnection> owner_;  // the connection outlives its watches
  std::shared_ptr<Shared> shared_;
};

}  // namespace tivra::printing
