// The messages of the bridge's WebSocket, one JSON text per message.
//
//   page -> till  {"id":n,"cmd":"<command>","args":{...}}
//   till -> page  {"id":n,"ok":true,"value":<json>}  or
//                 {"id":n,"ok":false,"error":"<text>","code":"<the error's kind>"}
//                 {"event":"<name>","payload":<json>}
//                 {"control":"zoom","factor":<f>}  and  {"control":"reload"}
//
// The calling window is never part of a message: the bridge knows it from the
// token the connection was opened with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json_read.h"
#include "core/result.h"
#include "kernel/dispatcher.h"

namespace tivra::till::shell {

// Deep enough for any command's arguments, shallow enough that a hostile
// message cannot exhaust the stack.
inline constexpr int bridge_message_max_depth = 64;

struct PageCall {
  std::uint64_t id = 0;
  std::string command;
  json::Value args = json::Value::object();
};

// Reads one page message. On failure `id` carries the message's id when it
// could be read, so the page's promise can still be settled.
struct PageCallError {
  std::optional<std::uint64_t> id;
  std::string text;
  const std::string& message() const { return text; }
  const char* code() const { return command_code::unreadable; }
};
Expected<PageCall, PageCallError> read_page_call(std::string_view text);

std::string answer_message(std::optional<std::uint64_t> id, const Answer& answer);
std::string event_message(std::string_view event, std::string_view payload_json);
std::string zoom_message(double factor);
std::string reload_message();

}  // namespace tivra::till::shell
