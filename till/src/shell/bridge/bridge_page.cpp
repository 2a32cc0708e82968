/*
 * Builds the two texts that join a served page to the bridge: the page with one more script tag,
 * and the script that tag loads. The window's label travels only in the tag's data-label
 * attribute, so the script's text is the same for every window.
 */
#include "shell/bridge/bridge_page.h"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>

#include "core/json_write.h"
#include "shell/bridge/bridge_transport_js.h"

namespace tivra::till::shell {

namespace {

std::size_t find_ignoring_case(std::string_view text, std::string_view needle) {
  auto it = std::search(text.begin(), text.end(), needle.begin(), needle.end(), [](char a, char b) {
    // std::tolower is undefined for negative values, which a plain char holds for bytes above 127
    // where char is signed.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
  return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
}

// Labels are the till's own ("main", "customer-display"); anything else is
// dropped rather than escaped, since it would never name a window.
std::string attribute_safe(std::string_view label) {
  std::string out;
  for (char c : label)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') out += c;
  return out;
}

}  // namespace

std::string inject_bridge_script(std::string_view html, std::string_view label) {
  const std::string tag =
      fmt::format(R"(<script src="{}" data-label="{}"></script>)", bridge_script_path, attribute_safe(label));
  // The tag is matched without its closing bracket, so that one with attributes counts too. A page
  // with neither a script nor a closing head gets the tag at its very start.
  std::size_t at = find_ignoring_case(html, "<script");
  if (at == std::string_view::npos) at = find_ignoring_case(html, "</head>");
  if (at == std::string_view::npos) at = 0;
  std::string out;
  out.reserve(html.size() + tag.size());
  out.append(html.substr(0, at)).append(tag).append(html.substr(at));
  return out;
}

std::string bridge_script(std::string_view shell_global_js, std::string_view platform, std::string_view server_url,
                          std::string_view demo_printer) {
  std::string out;
  out.reserve(bridge_transport_js_text.size() + shell_global_js.size() + server_url.size() + 32);
  // The result is one call, (transport)(shell global, platform, server, printer); so both script
  // texts must be expressions. The line break before the next comma keeps a trailing line comment
  // in the shell's script from swallowing it.
  out.append("(").append(bridge_transport_js_text).append(")(\n").append(shell_global_js);
  out.append(",\n").append(json::string_literal(platform));
  out.append(", ").append(json::string_literal(server_url));
  // No demo printer reaches the script as null, not as an empty string.
  out.append(", ")
      .append(demo_printer.empty() ? std::string("null") : json::string_literal(demo_printer))
      .append(");\n");
  return out;
}

}  // namespace tivra::till::shell
