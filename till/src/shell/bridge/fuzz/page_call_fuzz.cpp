// Arbitrary bytes as a message a browser sends the bridge to call a command:
// the reader may refuse anything but must say why, and an id it gives with a
// refusal must be the message's own, so the page's promise that is settled
// is the one that asked. A call it accepts carries the message's own id,
// command and arguments (an object, whatever the message held), and reads
// back the same when written again.
#include <string>

#include "core/json_read.h"
#include "core/json_write.h"
#include "shell/bridge/bridge_ipc.h"
#include "tools/fuzz/fuzz_checks.h"

namespace {

using namespace tivra::till::shell;
using tivra::fuzz::expect;

std::string message_of(const PageCall& call) {
  std::string out;
  tivra::json::ObjectWriter w(out);
  w.u64_field("id", call.id);
  w.string_field("cmd", call.command);
  w.raw_field("args", call.args.dump());
  w.close();
  return out;
}

// The message's own id, read apart from the reader.
std::optional<std::uint64_t> id_in(const tivra::json::Value& message) {
  if (!message.is_object()) return std::nullopt;
  const auto it = message.find("id");
  if (it == message.end() || !it->is_number_unsigned()) return std::nullopt;
  return it->get<std::uint64_t>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = tivra::fuzz::bytes_of(data, size);
  const auto read = read_page_call(text);
  const auto parsed = tivra::json::parse(text, bridge_message_max_depth);
  if (!read) {
    tivra::fuzz::expect_reason(read.error().text);
    if (read.error().id) {
      expect(parsed.ok() && id_in(*parsed) == read.error().id, "a refusal names an id the message does not hold", text);
    }
    return 0;
  }
  const PageCall& call = *read;
  expect(parsed.ok() && id_in(*parsed) == call.id, "a call with an id that is not the message's", text);
  const auto cmd = parsed->find("cmd");
  expect(cmd != parsed->end() && cmd->is_string() && cmd->get<std::string>() == call.command,
         "a call of a command the message does not name", text);
  expect(call.args.is_object(), "a call whose arguments are not an object", text);
  const auto args = parsed->find("args");
  if (args != parsed->end() && args->is_object()) {
    expect(call.args == *args, "a call with arguments the message does not hold", text);
  } else {
    expect(call.args.empty(), "a call with arguments its message does not have", text);
  }
  const std::string again = message_of(call);
  const auto reread = read_page_call(again);
  expect(reread.ok(), "the reader refuses a call written again", again);
  expect(reread->id == call.id && reread->command == call.command && reread->args == call.args,
         "a call changed on its way through the writer and the reader", again);
  return 0;
}
