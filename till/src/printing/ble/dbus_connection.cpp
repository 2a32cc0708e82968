/*
 * Runs GDBus on a thread of its own and lets coroutines await its results. Work is handed over by
 * on_bus_thread; the GLib main loop there delivers replies, timeouts and signals, and
 * bus_operation posts results back to the executor of the waiting coroutine. open() stores the bus
 * before it hands out the connection, so call() and watch_properties() read it without a lock. A
 * watch shares a small locked state with its signal callback, which lets it be ended from another
 * thread.
 */
#include "printing/ble/dbus_connection.h"

#include <pthread.h>

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <future>
#include <mutex>

namespace tivra::printing {

namespace {

template <class T>
using Done = std::function<void(T)>;

// Awaits an operation that `start` begins on the bus thread: it is handed
// the function that resumes the waiting task with the result, to be called
// once, from the bus thread. (A plain function, not a coroutine: nothing of
// the initiation lives in a coroutine frame.)
template <class T, class Post, class Start>
asio::awaitable<T> bus_operation(Post post, Start start) {
  return asio::async_initiate<decltype(asio::use_awaitable), void(T)>(
      [](auto handler, Post on_bus, Start begin) {
        auto executor = asio::get_associated_executor(handler);
        // std::function needs copyable contents but the handler may be movable only, so it sits
        // behind a shared pointer, as does the result below.
        auto waiting = std::make_shared<decltype(handler)>(std::move(handler));
        Done<T> done = [executor, waiting](T value) {
          auto result = std::make_shared<T>(std::move(value));
          // Posting resumes the coroutine on its own executor rather than inside the GLib
          // callback, where it would hold up the loop.
          asio::post(executor, [waiting, result] { std::move (*waiting)(std::move(*result)); });
        };
        on_bus([begin = std::move(begin), done = std::move(done)]() mutable { begin(std::move(done)); });
      },
      asio::use_awaitable, std::move(post), std::move(start));
}

DbusFailure failure_of(const glib::Owned<GError>& error) {
  DbusFailure failure;
  failure.timed_out = g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
  // The remote name must be read before the next call strips it from the message.
  // "GDBus.Error:org.bluez.Error.Failed: busy" becomes "busy", with "org.bluez.Error.Failed" kept
  // in error_name.
  if (const glib::Owned<gchar> name(g_dbus_error_get_remote_error(error.get())); name) failure.error_name = name.get();
  g_dbus_error_strip_remote_error(error.get());
  failure.text = error->message ? error->message : "";
  if (failure.text.empty()) failure.text = failure.error_name;
  return failure;
}

gint timeout_ms(std::chrono::milliseconds limit) {
  // GDBus takes -1 as its default timeout; limits too large for a gint are cut to G_MAXINT.
  if (limit.count() < 0) return -1;
  return static_cast<gint>(std::min<std::chrono::milliseconds::rep>(limit.count(), G_MAXINT));
}

// One connection being made: its result goes to `done` once, whether the
// bus answered or the limit ran out first.
struct Opening {
  Done<Result<GDBusConnection*>> done;
  glib::Owned<GCancellable> cancel;
  glib::Owned<GSource> timer;
};

// Takes back the Opening that open() allocated, so it is freed on both paths. The timer is
// destroyed first because its callback holds a bare pointer to the cancellable that Opening owns.
void on_opened(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Opening> opening(static_cast<Opening*>(data));
  g_source_destroy(opening->timer.get());
  glib::Owned<GError> error;
  GDBusConnection* bus = g_dbus_connection_new_for_address_finish(result, error.out());
  if (bus) {
    // With exit-on-close set, GLib would end the whole process when the bus drops the connection.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    opening->done(bus);
  } else {
    opening->done(tivra::error(failure_of(error).text));
  }
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Done<DbusReply>> done(static_cast<Done<DbusReply>*>(data));
  glib::Owned<GError> error;
  glib::Owned<GVariant> value(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
  if (value) (*done)(std::move(value));
  else (*done)(failure_of(error));
}

}  // namespace

// Owned jointly by the Watch and the subscription's user data, so a signal still under way finds
// it after the Watch is gone. The mutex guards `active`, `id` and the run of on_change.
struct DbusConnection::Watch::Shared {
  std::mutex mutex;
  bool active = true;
  guint id = 0;
  GDBusConnection* bus = nullptr;
  OnChange on_change;
};

DbusConnection::DbusConnection() : context_(g_main_context_new()), loop_(g_main_loop_new(context_.get(), FALSE)) {
  thread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "ble-bus");
    // As thread default, this context receives the callbacks of GDBus operations started on this
    // thread; without it they would go to the global default context.
    g_main_context_push_thread_default(context_.get());
    g_main_loop_run(loop_.get());
    // What was still queued (the end of subscriptions) runs before the end.
    while (g_main_context_iteration(context_.get(), FALSE)) {
    }
    g_main_context_pop_thread_default(context_.get());
  });
}

DbusConnection::~DbusConnection() {
  // From another thread this is queued behind the tasks already waiting, and the join below keeps
  // `this` valid until it has run.
  on_bus_thread([this] {
    if (bus_) g_dbus_connection_close(bus_.get(), nullptr, nullptr, nullptr);
    g_main_loop_quit(loop_.get());
  });
  if (thread_.get_id() == std::this_thread::get_id()) {
    // Never by design (no bus callback owns the connection); the loop ends
    // by itself, and what it uses is left to the end of the process.
    thread_.detach();
    (void)bus_.release();
    (void)loop_.release();
    (void)context_.release();
    return;
  }
  thread_.join();
  // The members give back the bus, the loop and the context, in that order.
}

// Runs the task once and then deletes its heap copy. A caller already on the bus thread gets it
// run before this returns; for others it is queued.
void DbusConnection::on_bus_thread(std::function<void()> task) {
  g_main_context_invoke_full(
      context_.get(), G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(task)), [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

asio::awaitable<DbusConnection::Opened> DbusConnection::open(std::string address, std::chrono::milliseconds limit) {
  if (address.empty()) {
    glib::Owned<GError> error;
    const glib::Owned<gchar> system(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, error.out()));
    if (!system) co_return tivra::error(failure_of(error).text);
    address = system.get();
  }
  std::shared_ptr<DbusConnection> connection(new DbusConnection());
  using Made = Result<GDBusConnection*>;
  auto post = [raw = connection.get()](std::function<void()> task) { raw->on_bus_thread(std::move(task)); };
  auto start = [address, limit](Done<Made> done) {
    auto* opening = new Opening{std::move(done), glib::Owned<GCancellable>(g_cancellable_new()),
                                glib::Owned<GSource>(g_timeout_source_new(timeout_ms(limit)))};
    // The timer does not report the timeout itself: it cancels the attempt, which makes on_opened
    // run with an error, so `done` is called from one place.
    g_source_set_callback(
        opening->timer.get(),
        [](gpointer cancel) -> gboolean {
          g_cancellable_cancel(static_cast<GCancellable*>(cancel));
          return G_SOURCE_REMOVE;
        },
        opening->cancel.get(), nullptr);
    // This runs on the bus thread, where the thread default is context_, so the timer and
    // on_opened cannot run at the same time.
    g_source_attach(opening->timer.get(), g_main_context_get_thread_default());
    const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    g_dbus_connection_new_for_address(address.c_str(), flags, nullptr, opening->cancel.get(), on_opened, opening);
  };
  Made made = co_await bus_operation<Made>(std::move(post), std::move(start));
  if (!made) co_return tivra::error(made.error().message());
  connection->bus_.reset(*made);
  co_return connection;
}

asio::awaitable<DbusReply> DbusConnection::call(std::string service, std::string path, std::string interface,
                                                std::string method, GVariant* args, std::chrono::milliseconds limit) {
  // Shared: the start below is copied into a function of the bus thread.
  auto owned = std::make_shared<glib::Owned<GVariant>>(args ? g_variant_ref_sink(args) : nullptr);
  auto post = [this](std::function<void()> task) { on_bus_thread(std::move(task)); };
  auto start = [bus = bus_.get(), service = std::move(service), path = std::move(path),
                interface = std::move(interface), method = std::move(method), owned, limit](Done<DbusReply> done) {
    // The null reply type accepts any shape, so callers must check what they read. With no
    // cancellable, a call ends by its reply, an error or the timeout.
    g_dbus_connection_call(bus, service.c_str(), path.c_str(), interface.c_str(), method.c_str(), owned->get(), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, timeout_ms(limit), nullptr, on_reply,
                           new Done<DbusReply>(std::move(done)));
  };
  return bus_operation<DbusReply>(std::move(post), std::move(start));
}

std::unique_ptr<DbusConnection::Watch> DbusConnection::watch_properties(const std::string& service,
                                                                        const std::string& path, OnChange on_change) {
  auto shared = std::make_shared<Watch::Shared>();
  shared->bus = bus_.get();
  shared->on_change = std::move(on_change);
  // The watch is in place when this returns, so a change that follows a
  // later call is never missed.
  std::promise<void> subscribed;
  // Capturing the arguments and the promise by reference works because this function waits until
  // the task has set the promise.
  on_bus_thread([this, shared, &service, &path, &subscribed] {
    auto on_signal = [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
                        gpointer data) {
      auto& watch = **static_cast<std::shared_ptr<Watch::Shared>*>(data);
      if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(sa{sv}as)"))) return;
      const gchar* interface = nullptr;
      glib::Owned<GVariant> changed;
      g_variant_get(params, "(&s@a{sv}*)", &interface, changed.out(), nullptr);
      // Holding the lock while on_change runs makes ~Watch wait for a running callback; for the
      // same reason on_change must not destroy its own Watch.
      std::lock_guard lock(watch.mutex);
      if (watch.active) watch.on_change(interface, changed.get());
    };
    std::lock_guard lock(shared->mutex);
    shared->id = g_dbus_connection_signal_subscribe(
        bus_.get(), service.c_str(), "org.freedesktop.DBus.Properties", "PropertiesChanged", path.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, on_signal, new std::shared_ptr<Watch::Shared>(shared),
        [](gpointer p) { delete static_cast<std::shared_ptr<Watch::Shared>*>(p); });
    subscribed.set_value();
  });
  subscribed.get_future().wait();
  return std::make_unique<Watch>(shared_from_this(), std::move(shared));
}

// Once the lock has been held here, no further on_change starts and one that was running has
// finished. The id is taken under the lock, but the unsubscribing happens after its release.
DbusConnection::Watch::~Watch() {
  guint id = 0;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->active = false;
    id = std::exchange(shared_->id, 0);
  }
  // (unsubscribe is safe from any thread)
  if (id) g_dbus_connection_signal_unsubscribe(shared_->bus, id);
}

}  // namespace tivra::printing
