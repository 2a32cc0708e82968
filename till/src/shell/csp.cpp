/*
 * Turns lists of allowed sources into one policy header value. page_policy gathers the script
 * hashes and the server's origin and passes them to content_security_policy, which joins them
 * directive by directive. The server address first goes through origin_of, which cuts it down to
 * scheme and host; extra sources and hashes are inserted as given, so callers must pass
 * well-formed source expressions. Nothing is cached: each call reads the environment again.
 */
#include "shell/csp.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/log.h"

namespace tivra::till::shell {

namespace {

constexpr std::string_view log_target = "tivra_pos_lib::shell::csp";

// Ends with "; " so that the next directive can follow directly.
void append_sources(std::string& policy, std::string_view directive, const std::vector<std::string>& sources) {
  policy += directive;
  for (const auto& source : sources) {
    policy += ' ';
    policy += source;
  }
  policy += "; ";
}

// Brackets and colons admit IPv6 literals and ports. The cast matters because isalnum is undefined
// for negative values.
bool host_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == ':' || c == '[' ||
         c == ']';
}

}  // namespace

std::string content_security_policy(const CspSources& sources) {
  std::vector<std::string> scripts{"'self'"};
  scripts.insert(scripts.end(), sources.script_hashes.begin(), sources.script_hashes.end());
  std::vector<std::string> connect{"'self'"};
  // Duplicates are dropped by exact text and the first one keeps its place.
  for (const auto& source : sources.connect_sources)
    if (std::find(connect.begin(), connect.end(), source) == connect.end()) connect.push_back(source);

  std::string policy = "default-src 'self'; ";
  append_sources(policy, "script-src", scripts);
  append_sources(policy, "connect-src", connect);
  // "https:" admits every https host, so only a plain http server needs an entry of its own.
  std::vector<std::string> images{"'self'", "data:", "blob:", "https:"};
  for (const auto& source : sources.image_sources)
    if (std::find(images.begin(), images.end(), source) == images.end()) images.push_back(source);

  // Style attributes and the style elements of the component library are
  // not code; images may come from the media host, from the till's server
  // (which may be a plain http one on the shop's network or loopback), and
  // from data the page builds itself (barcodes, previews).
  policy += "style-src 'self' 'unsafe-inline'; ";
  append_sources(policy, "img-src", images);
  policy += "font-src 'self' data:; ";
  // base-uri, form-action and frame-ancestors do not fall back to default-src, so leaving one out
  // would lift that limit.
  policy += "object-src 'none'; base-uri 'self'; form-action 'self'; frame-ancestors 'none'";
  return policy;
}

std::string origin_of(std::string_view url) {
  std::string_view scheme;
  for (std::string_view candidate : {"https://", "http://", "wss://", "ws://"})
    if (url.starts_with(candidate)) scheme = candidate;
  if (scheme.empty()) return {};
  std::string_view rest = url.substr(scheme.size());
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.empty() || authority.find('@') != std::string_view::npos) return {};
  if (!std::all_of(authority.begin(), authority.end(), host_char)) return {};
  std::string origin(scheme);
  for (char c : authority) origin += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return origin;
}

std::string api_origin_from_env() {
  const char* configured = std::getenv("TIVRA_API_URL");
  if (configured != nullptr && *configured != '\0') {
    std::string origin = origin_of(configured);
    // A WebSocket address is a valid source but no server the page can call.
    if (origin.starts_with("http://") || origin.starts_with("https://")) return origin;
    log::warn(log_target, "TIVRA_API_URL is no http or https address; the page may reach only the default server");
  }
  return origin_of(default_api_url);
}

std::string csp_hash_of(std::string_view script) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(script.data()), script.size(), digest);
  // Base64 of 32 bytes takes 4 * 11 = 44 characters, plus one for the terminating NUL, which the
  // returned length leaves out.
  unsigned char encoded[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  int length = EVP_EncodeBlock(encoded, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length)) + "'";
}

std::string page_policy(const AssetTable& assets, std::vector<std::string> extra_connect,
                        std::vector<std::string> extra_script_hashes) {
  CspSources sources;
  for (std::string_view hash : assets.script_hashes()) sources.script_hashes.emplace_back(hash);
  for (auto& hash : extra_script_hashes) sources.script_hashes.push_back(std::move(hash));
  sources.connect_sources.push_back(api_origin_from_env());
  // back() is still the server's origin here; the extra sources must be added after this.
  sources.image_sources.push_back(sources.connect_sources.back());
  for (auto& source : extra_connect) sources.connect_sources.push_back(std::move(source));
  return content_security_policy(sources);
}

}  // namespace tivra::till::shell
