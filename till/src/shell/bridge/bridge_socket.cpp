/*
 * Turns a page's WebSocket request into an open socket whose incoming bytes are metered. A valid
 * handshake leaves a handler on the request; when the 101 answer has gone out, the handler takes
 * the connection from the server, puts a counting filter over its input, pairs that with the
 * connection's output in one stream and builds the socket on it. Reads add to a count kept in the
 * filter, and a whole message sets it back. Once the count passes the cap, the filter reports the
 * end of input for good.
 */
#include "shell/bridge/bridge_socket.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <fmt/format.h>

#include "core/log.h"
#include "glib_owned/g_owned.h"

namespace {

constexpr const char* log_target = "tivra_pos_lib::shell::bridge";

// The page's side of the socket: a filter over the connection's input that
// counts what arrives after the last whole message. libsoup reads it through
// the pollable interface only.
struct TivraCappedInput {
  GFilterInputStream parent;
  guint64 cap;
  // Raw bytes read from the connection, so frame headers and control frames count as well as the
  // payload.
  guint64 since_message;
  gboolean over;
  SoupWebsocketConnection* socket;  // not owned: the socket owns this stream
};

struct TivraCappedInputClass {
  GFilterInputStreamClass parent_class;
};

void tivra_capped_input_pollable_init(GPollableInputStreamInterface* iface);

G_DEFINE_TYPE_WITH_CODE(TivraCappedInput, tivra_capped_input, G_TYPE_FILTER_INPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_INPUT_STREAM, tivra_capped_input_pollable_init))

GInputStream* base_of(gpointer stream) { return g_filter_input_stream_get_base_stream(G_FILTER_INPUT_STREAM(stream)); }

// Counts `n` bytes that arrived; answers false once the message they belong
// to is over the cap. The socket is then closed with its reason, and the page
// gets nothing more read: the input reads as ended.
gboolean counted(TivraCappedInput* self, gssize n) {
  if (self->over) return FALSE;
  // Zero is the end of the base stream and a negative count its error, would-block included; both
  // pass through to the reader unchanged.
  if (n <= 0) return TRUE;
  self->since_message += static_cast<guint64>(n);
  // The cap itself is still allowed: with a cap of 1000 and 900 counted, a read of 100 passes and
  // the next byte goes over.
  if (self->since_message <= self->cap) return TRUE;
  // Set ahead of the close, so a read made during it already finds the end.
  self->over = TRUE;
  tivra::log::warn(log_target,
                   fmt::format("a page sent a message larger than {} bytes; its socket is closed", self->cap));
  // The pointer is null until open_socket has built the socket, and a socket that is already
  // closing takes no second close.
  if (self->socket != nullptr && soup_websocket_connection_get_state(self->socket) == SOUP_WEBSOCKET_STATE_OPEN) {
    const std::string reason = tivra::till::shell::message_too_big_reason(self->cap);
    soup_websocket_connection_close(self->socket, SOUP_WEBSOCKET_CLOSE_TOO_BIG, reason.c_str());
  }
  return FALSE;
}

// Overridden because the filter class would otherwise hand a blocking read straight to the base
// stream, past the count. The read that goes over the cap is dropped whole: the answer is 0
// although its bytes lie in the buffer.
gssize capped_read(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
  auto* self = reinterpret_cast<TivraCappedInput*>(stream);
  if (self->over) return 0;
  const gssize n = g_input_stream_read(base_of(stream), buffer, count, cancellable, error);
  return counted(self, n) ? n : 0;
}

// The functions below cast the base stream to the pollable interface, which holds only when this
// answers true.
gboolean capped_can_poll(GPollableInputStream* stream) {
  GInputStream* base = base_of(stream);
  return G_IS_POLLABLE_INPUT_STREAM(base) && g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(base));
}

gboolean capped_is_readable(GPollableInputStream* stream) {
  if (reinterpret_cast<TivraCappedInput*>(stream)->over) return TRUE;  // its end can be read at once
  return g_pollable_input_stream_is_readable(G_POLLABLE_INPUT_STREAM(base_of(stream)));
}

gssize capped_read_nonblocking(GPollableInputStream* stream, void* buffer, gsize count, GError** error) {
  auto* self = reinterpret_cast<TivraCappedInput*>(stream);
  if (self->over) return 0;
  const gssize n =
      g_pollable_input_stream_read_nonblocking(G_POLLABLE_INPUT_STREAM(base_of(stream)), buffer, count, nullptr, error);
  return counted(self, n) ? n : 0;
}

GSource* capped_create_source(GPollableInputStream* stream, GCancellable* cancellable) {
  tivra::glib::Owned<GSource> base(
      g_pollable_input_stream_create_source(G_POLLABLE_INPUT_STREAM(base_of(stream)), cancellable));
  // The new source wraps the base's source but calls back with this stream, so the reader reads
  // through the count. It holds its own reference to the base's source.
  return g_pollable_source_new_full(stream, base.get(), cancellable);
}

void tivra_capped_input_pollable_init(GPollableInputStreamInterface* iface) {
  iface->can_poll = capped_can_poll;
  iface->is_readable = capped_is_readable;
  iface->create_source = capped_create_source;
  iface->read_nonblocking = capped_read_nonblocking;
}

void tivra_capped_input_class_init(TivraCappedInputClass* klass) { G_INPUT_STREAM_CLASS(klass)->read_fn = capped_read; }

void tivra_capped_input_init(TivraCappedInput* self) {
  self->cap = 0;
  self->since_message = 0;
  self->over = FALSE;
  self->socket = nullptr;
}

// A whole message arrived: the next one counts from nothing.
void on_message(SoupWebsocketConnection*, int, GBytes*, gpointer input) {
  reinterpret_cast<TivraCappedInput*>(input)->since_message = 0;
}

// The socket's stream: the capped input over the connection's own input, and
// the connection's output. Closing it closes the connection it was taken
// from, at once; its asynchronous close is that same close answered on the
// next turn of the loop, so a page that left is forgotten without waiting for
// a thread.
struct TivraCappedStream {
  GIOStream parent;
  GIOStream* connection;
  GInputStream* input;
};

struct TivraCappedStreamClass {
  GIOStreamClass parent_class;
};

G_DEFINE_TYPE(TivraCappedStream, tivra_capped_stream, G_TYPE_IO_STREAM)

TivraCappedStream* capped_stream(GIOStream* stream) { return reinterpret_cast<TivraCappedStream*>(stream); }

GInputStream* stream_input(GIOStream* stream) { return capped_stream(stream)->input; }

GOutputStream* stream_output(GIOStream* stream) {
  return g_io_stream_get_output_stream(capped_stream(stream)->connection);
}

// The connection's close decides the result; a failure to close the input is passed over.
gboolean stream_close(GIOStream* stream, GCancellable* cancellable, GError** error) {
  TivraCappedStream* self = capped_stream(stream);
  (void)g_input_stream_close(self->input, cancellable, nullptr);
  return g_io_stream_close(self->connection, cancellable, error);
}

void stream_close_async(GIOStream* stream, int, GCancellable* cancellable, GAsyncReadyCallback done, gpointer data) {
  tivra::glib::Owned<GTask> task(g_task_new(stream, cancellable, done, data));
  tivra::glib::Owned<GError> failure;
  if (stream_close(stream, cancellable, failure.out())) g_task_return_boolean(task.get(), TRUE);
  else g_task_return_error(task.get(), failure.release());  // the task takes the error
}

gboolean stream_close_finish(GIOStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_boolean(G_TASK(result), error);
}

// The references go here and not earlier because GIOStream closes a stream that is still open
// while disposing of it, and stream_close needs both.
void stream_finalize(GObject* object) {
  TivraCappedStream* self = capped_stream(G_IO_STREAM(object));
  g_clear_object(&self->input);
  g_clear_object(&self->connection);
  G_OBJECT_CLASS(tivra_capped_stream_parent_class)->finalize(object);
}

void tivra_capped_stream_class_init(TivraCappedStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = stream_finalize;
  GIOStreamClass* io = G_IO_STREAM_CLASS(klass);
  io->get_input_stream = stream_input;
  io->get_output_stream = stream_output;
  io->close_fn = stream_close;
  io->close_async = stream_close_async;
  io->close_finish = stream_close_finish;
}

void tivra_capped_stream_init(TivraCappedStream* self) {
  self->connection = nullptr;
  self->input = nullptr;
}

// Travels as the signal handler's data and is deleted when the handler goes, at the latest with
// the message.
struct Upgrade {
  std::uint64_t max_message_bytes;
  std::function<void(SoupServerMessage*, SoupWebsocketConnection*)> opened;
  bool done = false;
};

tivra::glib::Owned<SoupWebsocketConnection> open_socket(SoupServerMessage* msg, std::uint64_t cap) {
  GIOStream* connection = soup_server_message_steal_connection(msg);
  // With no connection left to take, the empty result keeps `opened` from being called.
  if (connection == nullptr) return {};
  auto* input = static_cast<TivraCappedInput*>(g_object_new(tivra_capped_input_get_type(), "base-stream",
                                                            g_io_stream_get_input_stream(connection),
                                                            "close-base-stream", TRUE, nullptr));
  input->cap = cap;
  // The stream takes the connection and the input; the socket, the stream.
  tivra::glib::Owned<TivraCappedStream> stream(
      static_cast<TivraCappedStream*>(g_object_new(tivra_capped_stream_get_type(), nullptr)));
  // Both pointers are moved in without a further reference: the stolen connection and the new
  // input each came with one.
  stream->connection = connection;
  stream->input = G_INPUT_STREAM(input);
  const char* origin = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Origin");
  // The last two nulls mean no subprotocol and no extensions, so no frame is inflated after it was
  // counted.
  tivra::glib::Owned<SoupWebsocketConnection> socket(
      soup_websocket_connection_new(G_IO_STREAM(stream.get()), soup_server_message_get_uri(msg),
                                    SOUP_WEBSOCKET_CONNECTION_SERVER, origin, nullptr, nullptr));
  input->socket = socket.get();
  g_signal_connect_object(socket.get(), "message", G_CALLBACK(on_message), input, static_cast<GConnectFlags>(0));
  return socket;
}

void on_answer_written(SoupServerMessage* msg, gpointer data) {
  auto* upgrade = static_cast<Upgrade*>(data);
  // Other informational answers, such as 100 Continue, raise the same signal, and the connection
  // can be taken only once.
  if (upgrade->done || soup_server_message_get_status(msg) != SOUP_STATUS_SWITCHING_PROTOCOLS) return;
  upgrade->done = true;
  // Held while its connection becomes the socket.
  const tivra::glib::Owned<SoupServerMessage> kept(SOUP_SERVER_MESSAGE(g_object_ref(msg)));
  // The reference held here ends with this statement, so a socket that `opened` did not reference
  // is let go.
  if (auto socket = open_socket(msg, upgrade->max_message_bytes)) upgrade->opened(msg, socket.get());
}

}  // namespace

namespace tivra::till::shell {

// Names whole mebibytes where the cap divides evenly: 8388608 gives 8 MiB, 1000000 gives 1000000
// bytes. The longest text is 65 characters, within the 123 bytes a close frame leaves for a
// reason.
std::string message_too_big_reason(std::uint64_t max_message_bytes) {
  constexpr std::uint64_t mib = 1024 * 1024;
  if (max_message_bytes % mib == 0)
    return fmt::format("a message to the till may hold at most {} MiB", max_message_bytes / mib);
  return fmt::format("a message to the till may hold at most {} bytes", max_message_bytes);
}

bool accept_capped_socket(SoupServerMessage* msg, std::uint64_t max_message_bytes,
                          std::function<void(SoupServerMessage*, SoupWebsocketConnection*)> opened) {
  // On success libsoup has put the 101 status and its headers in the message, but they are not yet
  // written, so opening the socket waits for the signal below.
  if (!soup_websocket_server_process_handshake(msg, nullptr, nullptr, nullptr, nullptr)) return false;
  auto* upgrade = new Upgrade{max_message_bytes, std::move(opened)};
  g_signal_connect_data(
      msg, "wrote-informational", G_CALLBACK(on_answer_written), upgrade,
      reinterpret_cast<GClosureNotify>(+[](gpointer data, GClosure*) { delete static_cast<Upgrade*>(data); }),
      static_cast<GConnectFlags>(0));
  return true;
}

}  // namespace tivra::till::shell
