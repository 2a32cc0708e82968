/*
 * Shows the till's own pages in a GTK window through WebKit and joins them to the shell's
 * commands. A page call arrives as JSON text, becomes an Invoke, goes to the command table and is
 * answered on the main thread; events travel the other way as arguments of a script call. The
 * callbacks in Signals hold a bare pointer to the window, so the destructor disconnects them
 * before it takes the widgets down. A close can wait for the page: one shared ask is settled once,
 * by the delivery, the time limit or the window's end. The scheme has to be registered before a
 * window loads its first page.
 */
#include "shell/window/web_window.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <type_traits>
#include <utility>

#include "core/json_read.h"
#include "core/json_write.h"
#include "core/log.h"
#include "shell/csp.h"
#include "shell/demo_printer.h"
#include "shell/shell_global.h"
#include "shell/window/webkit_owned.h"

namespace tivra::till::shell {

namespace {

constexpr std::string_view log_target = "tivra_pos_lib::shell::window";
// The same name stands in webkit_transport and in the detail of the signal connected in build();
// the three must change together, or page calls reach nobody.
constexpr const char* message_handler = "tivra";

// The window's transport for shell_global.js. The handler is taken once, at
// document start, so a page script cannot swap it later.
constexpr std::string_view webkit_transport = R"js((function () {
  const handler = window.webkit.messageHandlers.tivra;
  return {
    send: (cmd, args) => handler.postMessage(JSON.stringify({ cmd, args })),
    onEvent: (deliver) => Object.defineProperty(window, '__TIVRA_DELIVER__', {
      value: deliver, enumerable: false, configurable: false, writable: false,
    }),
  };
})())js";

// Called with the arguments `event` (a text) and `payload` (JSON text): the
// payload never becomes part of a script's source.
constexpr const char* deliver_body =
    "const deliver = window.__TIVRA_DELIVER__;"
    "if (typeof deliver === 'function') deliver(event, JSON.parse(payload));";

// The arguments of deliver_body, as a floating GVariant.
GVariant* deliver_arguments(const std::string& event, const std::string& payload_json) {
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  // The keys are the variable names deliver_body sees, so renaming one here means renaming it
  // there.
  g_variant_dict_insert(&arguments, "event", "s", event.c_str());
  g_variant_dict_insert(&arguments, "payload", "s", payload_json.c_str());
  return g_variant_dict_end(&arguments);
}

// RGB(10, 10, 11), shown before the page paints.
constexpr GdkRGBA background = {10.0 / 255.0, 10.0 / 255.0, 11.0 / 255.0, 1.0};
// The window and the web view each paint their own background, so this repeats the colour above;
// if they differ, a flash shows before the page paints.
constexpr const char* background_css = "window { background-color: rgb(10, 10, 11); }";

// What the scheme's callback needs for each request. The table is only borrowed and must outlive
// the web context; the policy is held by value.
struct SchemeServer {
  const AssetTable* assets;
  std::string policy;
};

// Answers one request from the asset table. A path the table doesn't serve ends as a failed load,
// not as a page with an error status; a null path counts as "/".
void serve_app_scheme(WebKitURISchemeRequest* request, gpointer data) {
  const auto* server = static_cast<const SchemeServer*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const AssetEntry* entry = server->assets->serve(path != nullptr ? path : "/");
  if (entry == nullptr) {
    glib::Owned<GError> failure(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "the till holds no page"));
    webkit_uri_scheme_request_finish_error(request, failure.get());
    return;
  }
  // The table's bytes live as long as the program: no copy, nothing to free.
  glib::Owned<GInputStream> stream(
      g_memory_input_stream_new_from_data(entry->bytes.data(), static_cast<gssize>(entry->bytes.size()), nullptr));
  glib::Owned<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(entry->bytes.size())));
  // WebKit wants the bare media type here (a "; charset" would make it no
  // CSS or script type); the full type goes in the header.
  std::string content_type(entry->content_type);
  // For example "text/html; charset=utf-8" gives "text/html"; a type without ';' is kept whole,
  // since find then returns npos.
  std::string media_type = content_type.substr(0, content_type.find(';'));
  webkit_uri_scheme_response_set_content_type(response.get(), media_type.c_str());
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", server->policy.c_str());
  // Tells the engine to keep to the declared type instead of guessing one from the bytes.
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// One page call waiting for its answer. The answer may come from any thread;
// it is settled on the main thread, which gives the references back.
struct PendingReply {
  glib::Owned<WebKitScriptMessageReply> reply;
  glib::Owned<JSCContext> context;
};

// On success the text goes into the envelope as it is, so it must already be JSON: "5" gives
// {"ok":true,"value":5}. A failure's text and code are plain words and are quoted here. If the
// envelope can't be parsed, the page gets an error, so its call still ends.
void settle(PendingReply& pending, const Answer& answer) {
  std::string envelope = answer.ok ? "{\"ok\":true,\"value\":" + answer.text + "}"
                                   : "{\"ok\":false,\"error\":" + json::string_literal(answer.text) +
                                         ",\"code\":" + json::string_literal(answer.code) + "}";
  glib::Owned<JSCValue> value(jsc_value_new_from_json(pending.context.get(), envelope.c_str()));
  if (value && !jsc_value_is_undefined(value.get())) {
    webkit_script_message_reply_return_value(pending.reply.get(), value.get());
  } else {
    // A command's answer that is no JSON is a fault of the till, not the page.
    log::error(log_target, "a command answered with text that is no JSON");
    webkit_script_message_reply_return_error_message(pending.reply.get(), "the till's answer could not be read");
  }
  // The Reply that shares this object may be dropped later on a worker thread. Emptying it here
  // makes sure the WebKit references are released on the main thread.
  pending.reply.reset();
  pending.context.reset();
}

// Turns the page's JSON text into an Invoke, or says why it can't. Missing "args" leave the
// Invoke's default in place.
Result<Invoke> read_call(JSCValue* value, const std::string& label) {
  // This check comes first because jsc_value_to_string would turn a number or an object into text
  // as well.
  if (!jsc_value_is_string(value)) return error("a call to the till must be JSON text");
  glib::Owned<gchar> text(jsc_value_to_string(value));
  auto parsed = json::parse(text ? text.get() : "");
  if (!parsed.ok()) return error("a call to the till is no JSON: " + parsed.error().message());
  const json::Value& call = *parsed;
  if (!call.is_object() || !call.contains("cmd") || !call["cmd"].is_string())
    return error("a call to the till names no command");
  Invoke invoke;
  invoke.command = call["cmd"].get<std::string>();
  if (call.contains("args")) invoke.args = call["args"];
  // The label comes from the window that received the message, not from the call, so a page can't
  // name another window as the caller.
  invoke.window = label;
  return invoke;
}

}  // namespace

// One close request put to the page. It is shared by the window, the timer and the delivery
// callback, and points back weakly so that a waiting callback doesn't keep a closed window alive.
// A `timer` of 0 means no source is running.
struct WebWindow::CloseAsk {
  std::weak_ptr<WebWindow> window;
  guint timer = 0;
  bool settled = false;
};

// The GTK and WebKit callbacks, nested here so that plain functions can reach the window's
// members. `self` is the bare pointer given at connect time and holds no reference.
struct WebWindow::Signals {
  // What the delivery's callback and the answer limit's timer each hold.
  using CloseAskHandle = std::shared_ptr<CloseAsk>;
  // GLib calls this when the timer's source ends, whether it fired or was removed, so
  // close_answer_late must not free the handle itself.
  static void drop_close_ask_handle(gpointer data) { delete static_cast<CloseAskHandle*>(data); }

  // TRUE tells WebKit that the call is handled, though its answer may come later; dispatch takes
  // its own reference to the reply for that.
  static gboolean message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer self) {
    static_cast<WebWindow*>(self)->dispatch(value, reply);
    return TRUE;
  }

  static void load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    // A committed load is a new document: the old one's listeners are gone,
    // and nobody waits for the answers of its calls any more.
    if (event == WEBKIT_LOAD_COMMITTED) {
      window->services_.shell->pages().forget_subscriptions(window->page_);
      // Calls in flight hold the old flag, so it is set first and then replaced: they see their
      // document gone, while calls of the new document start with a fresh false.
      window->document_gone_->store(true);
      window->document_gone_ = std::make_shared<std::atomic<bool>>(false);
    }
    // A load is reported twice, with false at its start and true at its end; the redirect and
    // commit steps between are not passed on.
    if ((event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_FINISHED) && window->services_.on_page_load)
      window->services_.on_page_load(window->spec_.label, event == WEBKIT_LOAD_FINISHED);
  }

  static gboolean window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    window->fullscreen_ = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    // Other state changes, such as focus or minimizing, also arrive here and are not told to the
    // page. The size sent is the last one `configured` stored.
    if ((event->changed_mask & (GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_MAXIMIZED)) != 0) window->tell_resized();
    return FALSE;
  }

  static gboolean configured(GtkWidget*, GdkEventConfigure* event, gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    // GTK sends this event for moves too. Moving a 1280 by 800 window tells the page nothing;
    // resizing it to 1000 by 700 tells it once.
    if (event->width != window->last_width_ || event->height != window->last_height_) {
      window->last_width_ = event->width;
      window->last_height_ = event->height;
      window->tell_resized();
    }
    return FALSE;
  }

  // The window manager's close button, or gtk_window_close: TRUE keeps the
  // window open while its page decides.
  static gboolean delete_requested(GtkWidget*, GdkEvent*, gpointer self) {
    return static_cast<WebWindow*>(self)->hold_close_for_page() ? TRUE : FALSE;
  }

  static void close_request_delivered(GObject* view, GAsyncResult* result, gpointer data) {
    // Taking the handle into a unique_ptr frees it on every way out; this callback is its only
    // owner.
    std::unique_ptr<CloseAskHandle> ask(static_cast<CloseAskHandle*>(data));
    glib::Owned<GError> failure;
    glib::Owned<JSCValue> value(
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, failure.out()));
    // Only failure matters here, an exception in the page's script included; the value it returned
    // is read just to release it.
    settle_close_ask(**ask, failure ? Result<void>(error(failure->message)) : Result<void>());
  }

  // The handle stays valid through the settle, because GLib drops it only after this function has
  // returned.
  static gboolean close_answer_late(gpointer data) {
    auto& ask = **static_cast<CloseAskHandle*>(data);
    ask.timer = 0;  // this source ends when we return
    settle_close_ask(ask, error("it did not take the close request in time"));
    return G_SOURCE_REMOVE;
  }

  // The page's script took the close request and now owns the decision, or
  // it did not (`taken` says why) and the window closes as asked.
  static void settle_close_ask(CloseAsk& ask, const Result<void>& taken) {
    // The first caller wins. If the limit passes and closes the window, the delivery callback that
    // comes later finds the ask settled and does nothing.
    if (ask.settled) return;
    ask.settled = true;
    // Removing the source frees the timer's handle, and the reset below drops the window's, so
    // each caller must hold a reference of its own until this returns.
    if (ask.timer != 0) g_source_remove(std::exchange(ask.timer, 0));
    auto window = ask.window.lock();
    if (!window) return;
    // Clearing the window's ask lets the page be asked afresh at the next close; the comparison
    // keeps a newer ask from being cleared by an older one.
    if (window->close_ask_.get() == &ask) window->close_ask_.reset();
    if (taken) return;
    log::warn(log_target, "window " + window->spec_.label + " closes without its page: " + taken.error().message());
    (void)window->destroy();
  }

  // After this the page has no subscriptions, so hold_close_for_page lets the next close through
  // at once instead of asking a process that has ended.
  static void web_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "it used too much memory"
                      : reason == WEBKIT_WEB_PROCESS_CRASHED             ? "it crashed"
                                                                         : "it was ended";
    log::error(log_target, "the page of window " + window->spec_.label + " stopped: " + why);
    // Its listeners died with it: nothing may wait for them, a close least of all.
    window->services_.shell->pages().forget_subscriptions(window->page_);
    window->document_gone_->store(true);
    window->document_gone_ = std::make_shared<std::atomic<bool>>(false);
  }

  static void destroyed(GtkWidget*, gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    // The shell's lists may hold the last references: keep this one alive
    // until the handler is done.
    auto keep = window->shared_from_this();
    // The ask is settled as taken, which only stops its timer: any other result would destroy a
    // window that is already being destroyed.
    if (auto ask = std::move(window->close_ask_)) settle_close_ask(*ask, Result<void>());
    window->document_gone_->store(true);
    // Cleared before the lists and on_closed are touched, so that a method called from there
    // answers that the window is closed, and the destructor doesn't destroy the widget again.
    window->window_ = nullptr;
    window->view_ = nullptr;
    window->services_.shell->pages().remove(window->page_);
    window->services_.shell->remove_window(window->spec_.label);
    if (window->services_.on_closed) window->services_.on_closed(window->spec_.label);
  }

  // The view shows the till's own pages only (and the page's own blob
  // downloads). A click on a web, mail or phone link meant for a new window
  // (target "_blank", or Ctrl or Shift held; not Alt or the system key) opens
  // it with the system's handler instead; any other way out is refused.
  static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                gpointer) {
    // Other decisions, such as those about a response, are left to WebKit by answering FALSE.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
      return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string_view address = uri != nullptr ? uri : "";
    // Only navigation inside the view is let through here; a new window is never granted, not even
    // for the till's own scheme.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        (address.starts_with(std::string(app_scheme) + ":") || address.starts_with("about:") ||
         address.starts_with("blob:"))) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    if (opens_outside(action, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION, address)) {
      glib::Owned<GError> failure;
      if (!g_app_info_launch_default_for_uri(uri, nullptr, failure.out()))
        log::warn(log_target, std::string("a link could not be opened: ") + failure->message);
    }
    // Reached also after a link was opened outside: the view itself stays on its page either way.
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  // True for a link the user clicked that asks for a new window and has one of the four schemes. A
  // plain click on an "https:" link is refused, the same click with Ctrl goes outside, and a
  // "file:" link is refused with or without Ctrl.
  static bool opens_outside(WebKitNavigationAction* action, bool new_window, std::string_view address) {
    if (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) return false;
    // Button 1 is the primary one, and 0 means no mouse button, as when a link is followed from
    // the keyboard; middle and right clicks are left out.
    if (webkit_navigation_action_get_mouse_button(action) > 1) return false;
    guint modifiers = webkit_navigation_action_get_modifiers(action);
    if ((modifiers & (GDK_MOD1_MASK | GDK_SUPER_MASK)) != 0) return false;
    if (!new_window && (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) == 0) return false;
    for (std::string_view scheme : {"https:", "http:", "mailto:", "tel:"})
      if (address.starts_with(scheme)) return true;
    return false;
  }

  // Connected without the window as data, so it doesn't matter whether the window is still there
  // when a print job fails.
  static void print_failed(WebKitPrintOperation*, GError* failure, gpointer) {
    log::warn(log_target, std::string("printing the page failed: ") + failure->message);
  }
};

// One registration on the default context serves all the windows, since build() gives each view
// that same context. `assets` is kept by address and must outlive it.
void register_app_scheme(const AssetTable& assets, std::string policy) {
  WebKitWebContext* context = webkit_web_context_get_default();
  auto* server = new SchemeServer{&assets, std::move(policy)};  // lives as long as the context
  webkit_web_context_register_uri_scheme(context, app_scheme, serve_app_scheme, server,
                                         [](gpointer data) { delete static_cast<SchemeServer*>(data); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Without this the pages would be no secure context, and APIs that require one, such as
  // crypto.randomUUID, would be missing.
  webkit_security_manager_register_uri_scheme_as_secure(security, app_scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, app_scheme);
}

// Builds no widgets: that is left to build(), which can report a failure as a Result.
WebWindow::WebWindow(const WindowServices& services, WindowSpec spec) : services_(services), spec_(std::move(spec)) {}

// The handlers go before the widget does. Otherwise gtk_widget_destroy would run
// Signals::destroyed, whose shared_from_this throws once the last reference is gone. After an
// ordinary close window_ is null and nothing is left to do.
WebWindow::~WebWindow() {
  if (window_ != nullptr) {
    g_signal_handlers_disconnect_by_data(window_, this);
    if (view_ != nullptr) {
      g_signal_handlers_disconnect_by_data(view_, this);
      // The page's messages are a signal of the content manager, not of the view, so they need a
      // disconnect of their own.
      g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(view_), this);
    }
    gtk_widget_destroy(window_);
  }
}

Result<std::shared_ptr<WebWindow>> WebWindow::open(const WindowServices& services, WindowSpec spec) {
  std::shared_ptr<WebWindow> window(new WebWindow(services, std::move(spec)));
  // On failure the local pointer is the only reference, so the destructor clears away whatever was
  // built.
  if (auto built = window->build(); !built.ok()) return std::move(built).take_error();
  // The page id and the shell's entry are in place before the load starts, because the page's
  // first calls and subscriptions rely on them.
  window->page_ = services.shell->pages().add(window);
  services.shell->add_window(window);
  // A path "close" and a path "/close" both load the origin followed by "/close".
  std::string uri = std::string(app_origin) + (window->spec_.path.starts_with('/') ? "" : "/") + window->spec_.path;
  webkit_web_view_load_uri(window->view_, uri.c_str());
  gtk_widget_show_all(window->window_);
  return window;
}

Result<void> WebWindow::build() {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (window_ == nullptr) return error("the window could not be created");
  gtk_window_set_title(GTK_WINDOW(window_), spec_.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), spec_.width, spec_.height);
  // The page draws no title bar on this system: the system's decorations
  // stay, or the window could be neither moved nor closed.
  gtk_window_set_decorated(GTK_WINDOW(window_), TRUE);
  glib::Owned<GtkCssProvider> css(gtk_css_provider_new());
  gtk_css_provider_load_from_data(css.get(), background_css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window_), GTK_STYLE_PROVIDER(css.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

  glib::Owned<WebKitUserContentManager> content(webkit_user_content_manager_new());
  std::string script = shell_global_script(webkit_transport, spec_.label, shell_platform(), api_origin_from_env(),
                                           demo_printer_from_env());
  // Injected into the top frame only, so embedded frames get no shell object, and at document
  // start, so it exists before the page's own scripts run.
  glib::Owned<WebKitUserScript> user_script(webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                                                   nullptr));
  webkit_user_content_manager_add_script(content.get(), user_script.get());
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), message_handler, nullptr);
  g_signal_connect(content.get(), "script-message-with-reply-received::tivra", G_CALLBACK(Signals::message), this);

  glib::Owned<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings.get(), FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings.get(), FALSE);

  // The context, content manager and automation flag are fixed when a view is constructed, so they
  // are passed here and not set afterwards.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webkit_web_context_get_default(),
                                       "user-content-manager", content.get(), "settings", settings.get(),
                                       "is-controlled-by-automation", spec_.automation ? TRUE : FALSE, nullptr));
  webkit_web_view_set_background_color(view_, &background);
  // The container takes over the view's floating reference: the view then lives and dies with the
  // window, which is why `destroyed` clears both pointers.
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  g_signal_connect(view_, "load-changed", G_CALLBACK(Signals::load_changed), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(Signals::decide_policy), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(Signals::window_state), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(Signals::configured), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(Signals::delete_requested), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(Signals::destroyed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(Signals::web_process_gone), this);
  // A WebDriver session ends by closing its view: the window goes with it.
  if (spec_.automation) g_signal_connect_swapped(view_, "close", G_CALLBACK(gtk_widget_destroy), window_);
  return {};
}

void WebWindow::dispatch(void* value_ptr, void* reply_ptr) {
  auto* value = static_cast<JSCValue*>(value_ptr);
  auto* reply = static_cast<WebKitScriptMessageReply*>(reply_ptr);
  // The reply and its context outlive the signal only through these added references; the message
  // value is read before this method returns and needs none.
  auto pending = std::make_shared<PendingReply>(
      PendingReply{glib::Owned<WebKitScriptMessageReply>(webkit_script_message_reply_ref(reply)),
                   glib::Owned<JSCContext>(JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))))});
  auto invoke = read_call(value, spec_.label);
  if (!invoke.ok()) {
    settle(*pending, Answer::failure(command_code::unreadable, invoke.error().message()));
    return;
  }
  auto shell = services_.shell;
  // The answer captures the shell and the pending reply but not the window, so a slow command may
  // finish after the window has closed.
  Reply answer = [shell, pending](Answer a) { shell->post_main([pending, a = std::move(a)] { settle(*pending, a); }); };
  // The command shares the flag of the document that called it; a later load sets that flag and
  // gives the window another one.
  invoke->page_gone = document_gone_;
  CallingPage scope(page_);
  dispatch_command(*services_.app, *services_.commands, std::move(*invoke), std::move(answer));
}

// Sends and forgets: with no callback, an exception in the page's listener is not reported here.
// After the window has closed it does nothing.
void WebWindow::deliver(std::string_view event, const std::string& payload_json) {
  if (view_ == nullptr) return;
  std::string name(event);
  // A GVariant string must be valid UTF-8. With the length given, the check also refuses an
  // embedded zero byte, at which c_str() would cut the text short.
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr) ||
      !g_utf8_validate(payload_json.data(), static_cast<gssize>(payload_json.size()), nullptr)) {
    log::error(log_target, "an event with text that is not UTF-8 was not sent");
    return;
  }
  webkit_web_view_call_async_javascript_function(view_, deliver_body, -1, deliver_arguments(name, payload_json),
                                                 nullptr, nullptr, nullptr, nullptr, nullptr);
}

// A resize concerns only this window's own page.
void WebWindow::tell_resized() {
  // Without a listener no script is run. With one, the payload looks like
  // {"width":1000,"height":700}.
  if (!services_.shell->pages().subscribed(page_, resize_event)) return;
  std::string payload;
  json::ObjectWriter(payload).i64_field("width", last_width_).i64_field("height", last_height_).close();
  deliver(resize_event, payload);
}

// Decides whether a close waits: true keeps the window open with an ask running, false lets GTK
// destroy it. The page is asked only if the view exists, no ask is open, the page listens for the
// request and its process responds.
bool WebWindow::hold_close_for_page() {
  if (view_ == nullptr) return false;
  // The earlier ask is left as it is; the close that follows runs Signals::destroyed, which
  // settles it and stops its timer.
  if (close_ask_) {
    log::info(log_target, "window " + spec_.label + " was asked to close again before its page answered: it closes");
    return false;
  }
  if (!services_.shell->pages().subscribed(page_, close_requested_event)) return false;
  if (!webkit_web_view_get_is_web_process_responsive(view_)) {
    log::warn(log_target, "window " + spec_.label + " closes without its page: the page does not respond");
    return false;
  }
  auto ask = std::make_shared<CloseAsk>();
  ask->window = weak_from_this();
  close_ask_ = ask;
  // GLib takes the count as milliseconds. The timer and the delivery below each get a handle of
  // their own, since either may end first.
  ask->timer =
      g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(services_.close_answer_limit.count()),
                         Signals::close_answer_late, new Signals::CloseAskHandle(ask), Signals::drop_close_ask_handle);
  webkit_web_view_call_async_javascript_function(
      view_, deliver_body, -1, deliver_arguments(std::string(close_requested_event), "null"), nullptr, nullptr, nullptr,
      Signals::close_request_delivered, new Signals::CloseAskHandle(ask));
  return true;
}

namespace {

// Keeps when_open from wrapping a Result twice: a body returning bool gives Result<bool>, one
// returning Result<void> gives just that, and one returning nothing gives Result<void>.
template <class T>
struct AnswerOf {
  using type = Result<T>;
};
template <class T>
struct AnswerOf<Result<T>> {
  using type = Result<T>;
};

// Runs `body` while the window and its view are there, and answers what it
// answers (done, for a body that answers nothing); once either has gone,
// answers that the window is closed without running it.
template <class Body>
auto when_open(const WebWindow& window, Body&& body) -> typename AnswerOf<std::invoke_result_t<Body&>>::type {
  if (window.gtk_window() == nullptr || window.view() == nullptr)
    return error("window " + window.label() + " is closed", window_code::closed);
  // A void body has no value to hand back, so success is returned for it; otherwise the body's own
  // value or Result is passed on.
  if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
    body();
    return {};
  } else {
    return body();
  }
}

}  // namespace

Result<void> WebWindow::set_zoom(double factor) {
  return when_open(*this, [&] { webkit_web_view_set_zoom_level(view_, factor); });
}

Result<void> WebWindow::unminimize() {
  return when_open(*this, [&] { gtk_window_deiconify(GTK_WINDOW(window_)); });
}

Result<void> WebWindow::show() {
  return when_open(*this, [&] { gtk_widget_show_all(window_); });
}

Result<void> WebWindow::set_focus() {
  return when_open(*this, [&] {
    // Raising the window alone may leave the keyboard focus elsewhere, so the view takes it and
    // keys reach the page.
    gtk_window_present(GTK_WINDOW(window_));
    gtk_widget_grab_focus(GTK_WIDGET(view_));
  });
}

Result<void> WebWindow::eval(const std::string& script) {
  return when_open(*this, [&] {
    // Success means only that the script was handed over: its result and its exceptions are
    // dropped, as there is no callback.
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}

Result<void> WebWindow::close() {
  // Takes the same path as the window manager's button, through delete_requested, so success
  // doesn't mean that the window has closed or will close.
  return when_open(*this, [&] { gtk_window_close(GTK_WINDOW(window_)); });
}

Result<void> WebWindow::destroy() {
  // Sends no delete-event, so the page isn't asked; Signals::destroyed has run by the time this
  // returns.
  return when_open(*this, [&] { gtk_widget_destroy(window_); });
}

Result<void> WebWindow::minimize() {
  return when_open(*this, [&] { gtk_window_iconify(GTK_WINDOW(window_)); });
}

Result<void> WebWindow::toggle_maximize() {
  return when_open(*this, [&] {
    if (gtk_window_is_maximized(GTK_WINDOW(window_))) gtk_window_unmaximize(GTK_WINDOW(window_));
    else gtk_window_maximize(GTK_WINDOW(window_));
  });
}

Result<bool> WebWindow::is_maximized() {
  return when_open(*this, [&] { return gtk_window_is_maximized(GTK_WINDOW(window_)) != FALSE; });
}

Result<bool> WebWindow::is_fullscreen() {
  // The last state GTK reported, so just after set_fullscreen it may still give the old answer.
  return when_open(*this, [&] { return fullscreen_; });
}

Result<void> WebWindow::set_fullscreen(bool on) {
  return when_open(*this, [&] {
    if (on) gtk_window_fullscreen(GTK_WINDOW(window_));
    else gtk_window_unfullscreen(GTK_WINDOW(window_));
  });
}

Result<void> WebWindow::start_dragging() {
  // The return type is spelled out because the body returns both an error and an empty success.
  return when_open(*this, [&]() -> Result<void> {
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window_));
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr) return error("there is no pointer to drag the window with");
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // The 1 is the primary button, taken as the one held during the drag. The position is in
    // screen coordinates, as the call expects.
    gtk_window_begin_move_drag(GTK_WINDOW(window_), 1, x, y, gtk_get_current_event_time());
    return {};
  });
}

Result<void> WebWindow::print() {
  return when_open(*this, [&] {
    // The dialog runs a loop of its own: open it from the main loop, after
    // this call has been answered, not inside the page's message.
    std::weak_ptr<WebWindow> weak = weak_from_this();
    services_.shell->post_main([weak] {
      auto self = weak.lock();
      // The window may close before the posted task runs; the object can outlive its widgets, so
      // the view is checked as well as the lock.
      if (!self || self->view_ == nullptr) return;
      glib::Owned<WebKitPrintOperation> operation(webkit_print_operation_new(self->view_));
      g_signal_connect(operation.get(), "failed", G_CALLBACK(Signals::print_failed), nullptr);
      webkit_print_operation_run_dialog(operation.get(), GTK_WINDOW(self->window_));
    });
  });
}

}  // namespace tivra::till::shell
