/*
 * Loads documents into hidden WebKit views and prints them through WebKit's print operation. A
 * document URL of the tivra-doc scheme is answered by serve_document, so the scheme has to be
 * registered before a surface loads one. The host keeps its surfaces by label: create builds one
 * and starts the load, the loaded callback tells the caller it has finished, print reports its
 * outcome through a callback, and close takes the surface down. GTK and the surface map are
 * touched only on the main thread, so the public methods hand their work over to it.
 */
#include "shell/window/print_surface.h"

#include <cups/cups.h>
#include <gtk/gtk.h>
#include <map>
#include <utility>
#include <webkit2/webkit2.h>

#include "core/log.h"
#include "glib_owned/g_owned.h"

namespace tivra::till::shell {

namespace {

constexpr const char* doc_scheme = "tivra-doc";
constexpr const char* log_target = "tivra_pos_lib::printing::document_html";

void serve_document(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  const printing::SchemeResponse answer = printing::serve_document_scheme(path != nullptr ? path : "/");
  // Whatever status other than 200 comes back, WebKit is told the same "no such document" error.
  if (answer.status != 200) {
    glib::Owned<GError> failure(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such document"));
    webkit_uri_scheme_request_finish_error(request, failure.get());
    return;
  }
  // g_bytes_new copies the body, and the stream holds its own reference to the copy, so WebKit can
  // go on reading after answer is gone.
  glib::Owned<GBytes> bytes(g_bytes_new(answer.body.data(), answer.body.size()));
  glib::Owned<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  glib::Owned<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(answer.body.size())));
  webkit_uri_scheme_response_set_content_type(response.get(), "text/html");
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  // Not held in an Owned: set_http_headers takes over the headers, and freeing them here as well
  // would release them twice.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", printing::document_content_security_policy);
  soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// One hidden surface: an off-screen window holding a view with scripts off.
struct Surface {
  // A toplevel window belongs to GTK, so it goes through gtk_widget_destroy in close; the view is
  // its child and goes with it.
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  // The one address the view may navigate to, compared as exact text in on_decide_policy.
  std::string url;
  std::function<void()> loaded;
};

// The outcome of one print, delivered once: printed, cancelled in its
// dialog, or why it failed.
struct PrintJob {
  printing::SurfacePrintDone done;
  bool delivered = false;
  void succeed() {
    // exchange sets the flag and returns its old value, so only the first outcome gets through.
    // After a failed print WebKit emits "failed" and then "finished": fail delivers, and the
    // succeed that follows does nothing.
    if (!std::exchange(delivered, true)) done(printing::SurfacePrintEnd::printed, {});
  }
  void cancel() {
    if (!std::exchange(delivered, true)) done(printing::SurfacePrintEnd::cancelled, {});
  }
  void fail(std::string error) {
    if (!std::exchange(delivered, true)) done(printing::SurfacePrintEnd::failed, std::move(error));
  }
};

// Each public method captures shared_from_this, which keeps the host alive until its main-thread
// work has run. This requires that the object be owned by a shared_ptr, as make_print_surfaces
// sees to.
class WebKitPrintSurfaces : public printing::PrintSurfaceHost,
                            public std::enable_shared_from_this<WebKitPrintSurfaces> {
 public:
  explicit WebKitPrintSurfaces(App app) : app_(std::move(app)) {}

  Result<void> create(const std::string& label, const std::string& url, std::function<void()> loaded) override {
    auto self = shared_from_this();
    return app_.run_on_main(
        [self, label, url, loaded]() -> Result<void> { return self->create_on_main(label, url, loaded); });
  }

  // Returning ok means only that the job was posted. A missing surface, an unknown printer or a
  // failed print is reported through done, on the main thread.
  Result<void> print(const std::string& label, std::uint32_t copies, const std::optional<std::string>& printer,
                     bool show_dialog, printing::SurfacePrintDone done) override {
    auto self = shared_from_this();
    app_.post_main([self, label, copies, printer, show_dialog, done] {
      self->print_on_main(label, copies, printer, show_dialog, done);
    });
    return {};
  }

  void close(const std::string& label) override {
    auto self = shared_from_this();
    // Posted, so a loaded callback may call close without destroying the view in the middle of its
    // own signal.
    app_.post_main([self, label] {
      auto it = self->surfaces_.find(label);
      if (it == self->surfaces_.end()) return;
      // The handlers carry the Surface's address, so they are cut off first; a signal sent while
      // the window is torn down would otherwise reach a surface about to be freed. An unknown
      // label does nothing, so closing twice does no harm.
      g_signal_handlers_disconnect_by_data(it->second->view, it->second.get());
      gtk_widget_destroy(it->second->window);
      self->surfaces_.erase(it);
    });
  }

 private:
  Result<void> create_on_main(const std::string& label, const std::string& url, std::function<void()> loaded) {
    auto surface = std::make_unique<Surface>();
    surface->url = url;
    surface->loaded = std::move(loaded);
    glib::Owned<WebKitSettings> settings(webkit_settings_new());
    webkit_settings_set_enable_javascript(settings.get(), FALSE);
    // Also drops script elements and attributes while the document is parsed, beyond not running
    // them.
    webkit_settings_set_enable_javascript_markup(settings.get(), FALSE);
    surface->view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_settings(settings.get()));
    surface->window = gtk_offscreen_window_new();
    gtk_window_set_title(GTK_WINDOW(surface->window), "Tivra document");
    gtk_container_add(GTK_CONTAINER(surface->window), GTK_WIDGET(surface->view));
    // The raw pointer stays valid when the unique_ptr moves into the map below, because only the
    // ownership moves and not the Surface.
    g_signal_connect(surface->view, "load-changed", G_CALLBACK(on_load_changed), surface.get());
    g_signal_connect(surface->view, "decide-policy", G_CALLBACK(on_decide_policy), surface.get());
    gtk_widget_show_all(surface->window);
    webkit_web_view_load_uri(surface->view, url.c_str());
    surfaces_[label] = std::move(surface);
    return {};
  }

  void print_on_main(const std::string& label, std::uint32_t copies, const std::optional<std::string>& printer,
                     bool show_dialog, printing::SurfacePrintDone done) {
    auto job = std::make_shared<PrintJob>(PrintJob{std::move(done)});
    auto it = surfaces_.find(label);
    if (it == surfaces_.end()) return job->fail("the document did not load: the print surface is gone");
    // Asks CUPS for the name before an operation exists, so an unknown printer ends the job with a
    // plain text. The destination is a copy that must be freed. Without a printer name the
    // settings leave the choice open.
    if (printer) {
      cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer->c_str(), nullptr);
      if (dest == nullptr) return job->fail("The printer is unavailable");
      cupsFreeDests(1, dest);
    }
    // The operation keeps itself alive until it has finished.
    glib::Owned<WebKitPrintOperation> operation(webkit_print_operation_new(it->second->view));
    glib::Owned<GtkPrintSettings> settings(gtk_print_settings_new());
    if (printer) gtk_print_settings_set_printer(settings.get(), printer->c_str());
    gtk_print_settings_set_n_copies(settings.get(), static_cast<gint>(copies));
    webkit_print_operation_set_print_settings(operation.get(), settings.get());
    // Both handlers share this heap-allocated pointer, but only the "finished" connection has a
    // destroy notify. It is thus deleted once, when that connection goes away with the operation,
    // even if the dialog was cancelled and neither signal came.
    auto* holder = new std::shared_ptr<PrintJob>(job);
    g_signal_connect(operation.get(), "failed", G_CALLBACK(on_print_failed), holder);
    g_signal_connect_data(
        operation.get(), "finished", G_CALLBACK(on_print_finished), holder,
        [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<PrintJob>*>(data); },
        static_cast<GConnectFlags>(0));
    if (show_dialog) {
      // The dialog runs its own loop; the outcome comes once it has closed.
      const auto response = webkit_print_operation_run_dialog(operation.get(), nullptr);
      // Only a cancel is reported here; after a confirmed dialog the outcome comes from the
      // "failed" or "finished" signal.
      if (response == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) job->cancel();
    } else {
      webkit_print_operation_print(operation.get());
    }
  }

  static void on_print_failed(WebKitPrintOperation*, GError* failure, gpointer data) {
    auto& job = *static_cast<std::shared_ptr<PrintJob>*>(data);
    log::warn(log_target, std::string("printing a document failed: ") + failure->message);
    job->fail(std::string("Print failed: ") + failure->message);
  }

  // Also runs after a failure, where the job has already been delivered and succeed changes
  // nothing.
  static void on_print_finished(WebKitPrintOperation*, gpointer data) {
    (*static_cast<std::shared_ptr<PrintJob>*>(data))->succeed();
  }

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* surface = static_cast<Surface*>(data);
    if (event == WEBKIT_LOAD_FINISHED && surface->loaded) surface->loaded();
  }

  // The surface shows its one document and goes nowhere else.
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data) {
    auto* surface = static_cast<Surface*>(data);
    // FALSE leaves the decision to WebKit's default handling. Responses can pass because the
    // navigation that led to them was checked before.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      auto* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (uri != nullptr && surface->url == uri) return FALSE;
    }
    // Reached by navigation to another address and by the remaining decision types, such as a link
    // that wants a new window. TRUE tells WebKit that the decision has been made.
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  App app_;
  std::map<std::string, std::unique_ptr<Surface>> surfaces_;  // main thread only
};

}  // namespace

void register_document_scheme() {
  // Registered on the default web context, which is the one the surfaces' views use, as they are
  // created with settings only.
  webkit_web_context_register_uri_scheme(webkit_web_context_get_default(), doc_scheme, serve_document, nullptr,
                                         nullptr);
}

std::shared_ptr<printing::PrintSurfaceHost> make_print_surfaces(App app) {
  return std::make_shared<WebKitPrintSurfaces>(std::move(app));
}

}  // namespace tivra::till::shell
