// Who may talk to the browser bridge: the per-start tokens (one per window
// label), and the checks every request passes before anything is served: the
// Host must name the bridge itself, an Origin must be the bridge's own, and
// the request must carry a token of this start. The window label of a page is
// always the one its token was made for, never what the page claims.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tivra::till::shell {

// The cookie that carries a page's token after its first load.
inline constexpr std::string_view bridge_cookie_name = "tivra_bridge";

struct LabelToken {
  std::string label;
  std::string token;  // 64 hex digits from a cryptographic source
};

class BridgeTokens {
 public:
  // Fresh random tokens, one per label; fails only when the random source does.
  static Result<BridgeTokens> generate(const std::vector<std::string>& labels);
  // Fixed tokens, for tests.
  explicit BridgeTokens(std::vector<LabelToken> tokens) : tokens_(std::move(tokens)) {}

  // The label whose token this is, compared in constant time; nothing for an
  // unknown or empty token.
  std::optional<std::string> label_of(std::string_view token) const;
  std::optional<std::string> token_of(std::string_view label) const;
  const std::vector<LabelToken>& all() const { return tokens_; }

 private:
  std::vector<LabelToken> tokens_;
};

// The two spellings of the bridge's own authority: "127.0.0.1:<port>" and
// "localhost:<port>".
bool host_is_bridge(std::string_view host, std::uint16_t port);

// An Origin header is acceptable only when it is the origin of the page's own
// Host ("http://" + host), the host itself being one of the bridge's.
bool origin_is_bridge(std::string_view origin, std::string_view host, std::uint16_t port);

// The value of `name` in a Cookie header ("a=1; b=2"), if present.
std::optional<std::string> cookie_value(std::string_view cookie_header, std::string_view name);

// The value of `name` in a URL query ("token=...&x=1"), undecoded: tokens
// are plain hex, so anything needing decoding is no token anyway.
std::optional<std::string> query_value(std::string_view query, std::string_view name);

// The Set-Cookie value for a page's token: the page's script never sees it,
// and no other site's page can send it along.
std::string token_cookie(std::string_view token);

}  // namespace tivra::till::shell
