/*
 * Turns the page's JSON messages into calls, and answers, events and controls into JSON for the
 * page. Reading goes from the outside in: syntax, object, id, command, then arguments, and the
 * first three failures leave the error without an id. The writers each build one whole object in a
 * string and keep nothing between calls.
 */
#include "shell/bridge/bridge_ipc.h"

#include "core/json_write.h"

namespace tivra::till::shell {

namespace {

std::optional<std::uint64_t> read_id(const json::Value& message) {
  auto it = message.find("id");
  // Only a non-negative integer passes: 7 does, while -1 and "7" read as no id.
  if (it == message.end() || !it->is_number_unsigned()) return std::nullopt;
  return it->get<std::uint64_t>();
}

}  // namespace

Expected<PageCall, PageCallError> read_page_call(std::string_view text) {
  auto parsed = json::parse(text, bridge_message_max_depth);
  if (!parsed) return PageCallError{std::nullopt, "the message is not JSON: " + parsed.error().message()};
  const json::Value& message = *parsed;
  if (!message.is_object()) return PageCallError{std::nullopt, "the message is not a JSON object"};
  // Read before the command, so that a message with a bad `cmd` is still refused under its own id.
  const auto id = read_id(message);
  if (!id) return PageCallError{std::nullopt, "the message has no unsigned integer `id`"};
  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) return PageCallError{id, "the message has no command name `cmd`"};
  PageCall call{*id, cmd->get<std::string>(), json::Value::object()};
  // Arguments that are missing or not an object read as an empty object, as
  // the dispatcher does for the window; each command then names what it lacks.
  if (auto args = message.find("args"); args != message.end() && args->is_object()) call.args = *args;
  return call;
}

std::string answer_message(std::optional<std::uint64_t> id, const Answer& answer) {
  std::string out;
  json::ObjectWriter w(out);
  // A message whose id could not be read is answered with a null id, so the field is there in
  // every answer.
  if (id) w.u64_field("id", *id);
  else w.null_field("id");
  w.bool_field("ok", answer.ok);
  // A successful answer's text is already JSON and goes in as it is; an error's text is plain and
  // must be quoted and escaped.
  if (answer.ok) w.raw_field("value", answer.text);
  else {
    w.string_field("error", answer.text);
    w.string_field("code", answer.code);
  }
  w.close();
  return out;
}

std::string event_message(std::string_view event, std::string_view payload_json) {
  std::string out;
  json::ObjectWriter w(out);
  w.string_field("event", event);
  // An empty payload would leave the field without a value and the whole message unreadable as
  // JSON.
  w.raw_field("payload", payload_json.empty() ? std::string_view("null") : payload_json);
  w.close();
  return out;
}

std::string zoom_message(double factor) {
  std::string out;
  json::ObjectWriter w(out);
  w.string_field("control", "zoom");
  w.f64_field("factor", factor);
  w.close();
  return out;
}

std::string reload_message() { return R"({"control":"reload"})"; }

}  // namespace tivra::till::shell
