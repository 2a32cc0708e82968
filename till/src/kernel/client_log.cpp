/*
 * Maps a page's level to one of three log levels and escapes its message, so that one call gives
 * at most one single-line record.
 */
#include "kernel/client_log.h"

#include <fmt/format.h>

#include "core/utf8.h"
#include "kernel/args.h"

namespace tivra::till {

log::Level client_log_level(std::string_view level) {
  if (level == "warn") return log::Level::warn;
  if (level == "error") return log::Level::error;
  return log::Level::info;
}

std::string client_log_text(std::string_view message) {
  // The limit applies before escaping, so the text written can be longer than 4,000 characters.
  const std::string_view cut = utf8::prefix_code_points(message, client_log_max_code_points);
  std::string out;
  out.reserve(cut.size());
  for (const char ch : cut) {
    // Where char is signed, the bytes of a multi-byte character would be negative and pass the
    // test below 0x20; unsigned, they are copied unchanged.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\\':
        // Doubled so that a typed backslash and n stay distinct from an escaped line break.
        out += "\\\\";
        break;
      default:
        if (c < 0x20 || c == 0x7F) out += fmt::format("\\x{:02x}", c);
        else out += ch;
    }
  }
  return out;
}

void register_client_log_commands(CommandTable& table) {
  table.add_main("log_client_event", [](App&, const Invoke& invoke) {
    const std::string level = decode_string_arg(invoke, "level");
    const std::string message = decode_string_arg(invoke, "message");
    const log::Level mapped = client_log_level(level);
    if (log::enabled(mapped)) log::write(mapped, "webview", client_log_text(message));
    return Answer::null();
  });
}

}  // namespace tivra::till
