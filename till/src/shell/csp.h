// The content-security policy that every page of the till is served with, by
// the window and by the browser bridge alike: scripts only from the page's
// own origin (the embedded scripts, listed by their hashes as well), never
// inline and never through eval; connections only to the page's own origin
// (the bridge's WebSocket) and to the till's server.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/assets.h"

namespace tivra::till::shell {

// The server the page talks to when TIVRA_API_URL names none.
inline constexpr std::string_view default_api_url = "http://127.0.0.1:8787";

struct CspSources {
  std::vector<std::string> script_hashes;    // "'sha256-...'" each
  std::vector<std::string> connect_sources;  // origins such as "https://api.example"
  std::vector<std::string> image_sources;    // origins beside any https one, such as the till's server
};

// The policy text, one header value.
std::string content_security_policy(const CspSources& sources);

// The origin ("scheme://host[:port]") of an http, https, ws or wss address,
// or empty when the text is not one (anything that could end a CSP source
// expression, such as a space, ';' or ',', makes it none).
std::string origin_of(std::string_view url);

// The origin of TIVRA_API_URL, or of the default when it is unset or no
// usable http or https address (logged). The page is handed this same origin
// as its server, so what it calls is exactly what the policy lets it reach.
std::string api_origin_from_env();

// "'sha256-<base64>'" for a script of the till's own (the bridge's script).
std::string csp_hash_of(std::string_view script);

// The policy for pages served from `assets`: its script hashes, the server
// of TIVRA_API_URL (to call, and for the product images it serves) and any
// further connect sources.
std::string page_policy(const AssetTable& assets, std::vector<std::string> extra_connect = {},
                        std::vector<std::string> extra_script_hashes = {});

}  // namespace tivra::till::shell
