/*
 * Makes one random token per window label at start and holds the checks a request is judged by.
 * The server asks first whether host and origin are the bridge's own, then takes a token from the
 * query or the cookie, both read by the same pair walker, and hands it to label_of. The label that
 * comes back decides which window the page counts as. No method changes the token list once it is
 * built.
 */
#include "shell/bridge/bridge_access.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <array>
#include <fmt/format.h>

namespace tivra::till::shell {

namespace {

Result<std::string> random_token() {
  std::array<unsigned char, 32> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
    return error("the random source could not make a bridge token");
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    // High half first, so the byte 0xa7 becomes "a7" and 32 bytes become 64 digits.
    out += digits[b >> 4];
    out += digits[b & 0x0f];
  }
  // A plain clear of an array about to go out of scope could be optimised away; this one is not.
  OPENSSL_cleanse(bytes.data(), bytes.size());
  return out;
}

bool same_secret(std::string_view a, std::string_view b) {
  // The sizes must match first: the comparison reads a.size() bytes from both sides and would run
  // past a shorter b.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Walks "k=v<sep>k=v" pairs and answers the value of the first `name`.
std::optional<std::string> pair_value(std::string_view text, char separator, std::string_view name) {
  while (!text.empty()) {
    const auto end = text.find(separator);
    std::string_view pair = trim(text.substr(0, end));
    // Moves on before the pair is looked at, so the `continue` below cannot loop on the same pair.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Splits at the first '=', so "k=a=b" gives the value "a=b".
    const auto eq = pair.find('=');
    if (eq == std::string_view::npos) continue;
    if (trim(pair.substr(0, eq)) == name) return std::string(trim(pair.substr(eq + 1)));
  }
  return std::nullopt;
}

}  // namespace

Result<BridgeTokens> BridgeTokens::generate(const std::vector<std::string>& labels) {
  std::vector<LabelToken> tokens;
  for (const auto& label : labels) {
    auto token = random_token();
    if (!token) return std::move(token).take_error();
    tokens.push_back({label, std::move(token).value()});
  }
  return BridgeTokens(std::move(tokens));
}

std::optional<std::string> BridgeTokens::label_of(std::string_view token) const {
  if (token.empty()) return std::nullopt;
  std::optional<std::string> found;
  // Every entry is compared, so the time taken says nothing about which matched.
  for (const auto& entry : tokens_)
    if (same_secret(entry.token, token)) found = entry.label;
  return found;
}

std::optional<std::string> BridgeTokens::token_of(std::string_view label) const {
  for (const auto& entry : tokens_)
    if (entry.label == label) return entry.token;
  return std::nullopt;
}

bool host_is_bridge(std::string_view host, std::uint16_t port) {
  return host == fmt::format("127.0.0.1:{}", port) || host == fmt::format("localhost:{}", port);
}

bool origin_is_bridge(std::string_view origin, std::string_view host, std::uint16_t port) {
  return host_is_bridge(host, port) && origin == fmt::format("http://{}", host);
}

std::optional<std::string> cookie_value(std::string_view cookie_header, std::string_view name) {
  return pair_value(cookie_header, ';', name);
}

std::optional<std::string> query_value(std::string_view query, std::string_view name) {
  return pair_value(query, '&', name);
}

std::string token_cookie(std::string_view token) {
  return fmt::format("{}={}; Path=/; HttpOnly; SameSite=Strict", bridge_cookie_name, token);
}

}  // namespace tivra::till::shell
