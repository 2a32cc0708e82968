// Text in the diagnostic form that the programs write to their logs and to
// standard error for a value (`Failure { reason: StartFailed, detail:
// Some("...") }`): a text in double quotes with its quotes, backslashes and
// line breaks escaped.
#pragma once

#include <string>
#include <string_view>

namespace tivra {

inline std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

}  // namespace tivra
