#include "shell/shell_global.h"

#include "core/json_write.h"
#include "shell/shell_global_js.h"

namespace tivra::till::shell {

std::string_view shell_global_source() { return shell_global_js; }

std::string shell_global_script(std::string_view transport_js, std::string_view window_label, std::string_view platform,
                                std::string_view server_url, std::string_view demo_printer) {
  std::string script(shell_global_js);
  // The label and platform are the till's own words and the server address
  // has been checked; they still go in as JSON literals, never as bare text.
  script += "(";
  script += transport_js;
  script += ", {\"windowLabel\": ";
  script += json::string_literal(window_label);
  script += ", \"platform\": ";
  script += json::string_literal(platform);
  script += ", \"serverUrl\": ";
  script += json::string_literal(server_url);
  script += ", \"demoPrinter\": ";
  script += demo_printer.empty() ? std::string("null") : json::string_literal(demo_printer);
  script += "});\n";
  return script;
}

std::string_view shell_platform() {
#if defined(_WIN32)
  return "windows";
#elif defined(__APPLE__)
  return "macos";
#else
  return "linux";
#endif
}

}  // namespace tivra::till::shell
