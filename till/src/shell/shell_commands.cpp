/*
 * Fills the command table with what a page may ask of its shell: event subscriptions, opening
 * addresses, window operations, the customer display and printing. Each handler decodes its
 * arguments, finds the page or window concerned and turns the outcome into an answer. Two ways of
 * failing exist side by side: the helpers throw for bad arguments and missing targets, while
 * results of the operations themselves are passed through answer_of. The handlers are registered
 * with add_main because windows may be touched only on the main thread.
 */
#include "shell/shell_commands.h"

#include <gio/gio.h>

#include <algorithm>

#include "core/json_write.h"
#include "glib_owned/g_owned.h"
#include "kernel/args.h"
#include "kernel/command_answer.h"
#include "kernel/permissions.h"
#include "shell/pages.h"

namespace tivra::till::shell {

namespace {

constexpr std::string_view display_label = "customer-display";
constexpr std::string_view display_path = "/display";

// The app knows its shell only through the general interface, so a shell of another kind is
// reported here instead of being misused.
MainLoopShell& main_loop_shell(App& app) {
  auto* shell = dynamic_cast<MainLoopShell*>(&app.shell());
  if (shell == nullptr) throw std::runtime_error("this shell has no pages");
  return *shell;
}

// Event names are plain words with '-', '/', ':' and '_' ("tivra://display-size").
bool valid_event_name(std::string_view name) {
  // Spelled-out ASCII ranges do not depend on the locale as isalnum would. An empty name, a space
  // or a dot is refused.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
           c == ':' || c == '_';
  });
}

std::string decode_event_arg(const Invoke& invoke) {
  std::string event = decode_string_arg(invoke, "event");
  if (!valid_event_name(event))
    throw ArgError("event", "an event name holds only letters, digits and the characters - / : _");
  return event;
}

// The page comes from the dispatch scope and not from an argument, so a page can change only its
// own subscriptions. Outside a CallingPage scope there is nobody to subscribe, hence the
// exception.
PageId calling_page() {
  auto page = CallingPage::current();
  if (!page) throw std::runtime_error("this call came from no page");
  return *page;
}

// Throws instead of returning null, so callers can dereference the result without a check.
std::shared_ptr<ShellWindow> window_labelled(App& app, const std::string& label) {
  auto window = main_loop_shell(app).shell_window(label);
  if (!window) throw std::runtime_error("window " + label + " not found");
  return window;
}

std::shared_ptr<ShellWindow> calling_window(App& app, const Invoke& invoke) {
  return window_labelled(app, invoke.window);
}

// The window a window command acts on: the one its `label` names, else the
// caller's own. Only the till's main window may act on another window (it
// brings the order board forward); any other page acts on itself alone.
std::shared_ptr<ShellWindow> target_window(App& app, const Invoke& invoke) {
  auto label = decode_optional_string_arg(invoke, "label");
  if (!label || *label == invoke.window) return calling_window(app, invoke);
  // For example, "customer-display" naming "main" is refused, while "main" naming
  // "customer-display" goes on to the lookup. The refusal comes before the lookup, so it reads the
  // same whether or not the other window exists.
  if (invoke.window != "main") {
    throw std::runtime_error("window " + invoke.window + " may act only on itself, not on window " + *label);
  }
  return window_labelled(app, *label);
}

// One window command acting on the window it names, else on the caller's.
template <class Act>
void add_window_command(CommandTable& table, const std::string& operation, Act act) {
  // The temporary shared_ptr from target_window lives until act has returned. A window that is
  // taken out of the shell's map by its own close or destroy is therefore not freed in the middle
  // of that call.
  table.add_main("plugin:window|" + operation,
                 [act](App& app, const Invoke& invoke) { return act(*target_window(app, invoke), invoke); });
}

void register_event_commands(CommandTable& table) {
  table.add_main("plugin:event|listen", [](App& app, const Invoke& invoke) {
    std::string event = decode_event_arg(invoke);
    auto subscription = main_loop_shell(app).pages().listen(calling_page(), event);
    // The identifier is answered as a bare JSON number; the page sends it back as "eventId" to
    // unlisten. If the page has left the registry meanwhile, the error is answered instead.
    return answer_of(std::move(subscription), [](auto id) { return std::to_string(id); });
  });
  table.add_main("plugin:event|unlisten", [](App& app, const Invoke& invoke) {
    std::string event = decode_event_arg(invoke);
    auto subscription = decode_optional_u64_arg(invoke, "eventId");
    // The test is for presence, not value. The dereference below relies on throw_missing_key not
    // returning.
    if (!subscription) throw_missing_key(invoke, "eventId");
    // The lookup stays within the calling page's entry, so an identifier that belongs to another
    // page changes nothing.
    main_loop_shell(app).pages().unlisten(calling_page(), event, *subscription);
    return Answer::null();
  });
}

void register_opener_commands(CommandTable& table, UrlLauncher launcher) {
  // The handler keeps its own copy of the launcher, since the table outlives this registration
  // call.
  table.add_main("plugin:opener|open_url", [launcher](App&, const Invoke& invoke) {
    std::string url = decode_string_arg(invoke, "url");
    // No white space or control characters: the system's handler must see
    // exactly the address that the allow-list judged.
    bool plain =
        std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
    // Both tests must pass before the launcher sees the address. The cast above keeps UTF-8 bytes
    // out of the control range: 0xC3 is 195, where a signed char would be negative and count as
    // below 0x20.
    if (!plain || !opener_url_permitted(url))
      return Answer::failure(command_code::not_allowed, "Not allowed to open url " + url);
    return answer_of(launcher(url));
  });
}

void register_window_commands(CommandTable& table) {
  add_window_command(table, "close", [](ShellWindow& w, const Invoke&) { return answer_of(w.close()); });
  add_window_command(table, "destroy", [](ShellWindow& w, const Invoke&) { return answer_of(w.destroy()); });
  add_window_command(table, "minimize", [](ShellWindow& w, const Invoke&) { return answer_of(w.minimize()); });
  add_window_command(table, "toggle_maximize",
                     [](ShellWindow& w, const Invoke&) { return answer_of(w.toggle_maximize()); });
  add_window_command(table, "internal_toggle_maximize",
                     [](ShellWindow& w, const Invoke&) { return answer_of(w.toggle_maximize()); });
  // json_bool writes the flag as the answer's value; the operations without a result need no such
  // writer.
  add_window_command(table, "is_maximized",
                     [](ShellWindow& w, const Invoke&) { return answer_of(w.is_maximized(), json_bool); });
  add_window_command(table, "is_fullscreen",
                     [](ShellWindow& w, const Invoke&) { return answer_of(w.is_fullscreen(), json_bool); });
  add_window_command(table, "set_fullscreen", [](ShellWindow& w, const Invoke& invoke) {
    auto value = decode_optional_bool_arg(invoke, "value");
    // Only an absent value is an error; false is a valid request and leaves full screen.
    if (!value) throw_missing_key(invoke, "value");
    return answer_of(w.set_fullscreen(*value));
  });
  add_window_command(table, "set_focus", [](ShellWindow& w, const Invoke&) { return answer_of(w.set_focus()); });
  add_window_command(table, "start_dragging",
                     [](ShellWindow& w, const Invoke&) { return answer_of(w.start_dragging()); });
  // Registered directly because it acts on no single window. The labels come in the map's sorted
  // order, so "customer-display" stands before "main".
  table.add_main("plugin:window|get_all_windows", [](App& app, const Invoke&) {
    std::string out;
    json::ArrayWriter labels(out);
    for (const auto& label : main_loop_shell(app).window_labels()) json::write_string(labels.element(), label);
    labels.close();
    // The writer appends to out, so the array must be closed before the text is handed over.
    return Answer::value(out);
  });
}

void register_webview_commands(CommandTable& table) {
  // The call's arguments are not read: label and path are the two constants, so a page cannot open
  // a window of its own choosing.
  table.add_main("plugin:webview|create_webview_window", [](App& app, const Invoke&) {
    auto& shell = main_loop_shell(app);
    if (auto existing = shell.shell_window(display_label)) {
      // Asked again: bring the open board forward instead of a second one.
      (void)existing->show();
      return answer_of(existing->set_focus());
    }
    return answer_of(shell.open_window(std::string(display_label), std::string(display_path)));
  });
  // Uses the caller's window and not target_window, so a "label" has no effect here and even the
  // main window prints only itself.
  table.add_main("plugin:webview|print",
                 [](App& app, const Invoke& invoke) { return answer_of(calling_window(app, invoke)->print()); });
}

}  // namespace

// GLib reports a failure through the GError, which the owner releases on return; its message is
// copied into the text before that. The fallback wording covers a failure that left no error
// object.
Result<void> launch_with_system(const std::string& url) {
  glib::Owned<GError> failure;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, failure.out())) return {};
  std::string text = "the address could not be opened: ";
  text += failure ? failure->message : "no program handles it";
  return error(text);
}

void register_shell_commands(CommandTable& table, UrlLauncher launcher) {
  register_event_commands(table);
  // Only the opener needs the launcher, so it can be moved on here.
  register_opener_commands(table, std::move(launcher));
  register_window_commands(table);
  register_webview_commands(table);
}

}  // namespace tivra::till::shell
