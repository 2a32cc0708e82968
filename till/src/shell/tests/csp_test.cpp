/*
 * Checks the text of the content security policy and the parts it is built from: script hashes,
 * connect sources and the server's origin. Addresses are first cut down to an origin, or to
 * nothing if they could alter the policy, and page_policy then joins the asset table's hashes with
 * the server from TIVRA_API_URL. That variable belongs to the whole process, so the tests that set
 * it remove it again at their end.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "shell/csp.h"

namespace tivra::till::shell {
namespace {

TEST(Csp, ListsTheScriptHashesAndConnectSourcesWithoutInlineOrEval) {
  CspSources sources;
  sources.script_hashes = {"'sha256-AAAA'", "'sha256-BBBB'"};
  // The first address comes twice and must appear once in the policy, at its first place.
  sources.connect_sources = {"http://127.0.0.1:8787", "ws://127.0.0.1:4000", "http://127.0.0.1:8787"};
  std::string policy = content_security_policy(sources);
  EXPECT_NE(policy.find("script-src 'self' 'sha256-AAAA' 'sha256-BBBB'; "), std::string::npos) << policy;
  EXPECT_NE(policy.find("connect-src 'self' http://127.0.0.1:8787 ws://127.0.0.1:4000; "), std::string::npos) << policy;
  EXPECT_NE(policy.find("img-src 'self' data: blob: https:; "), std::string::npos) << policy;
  EXPECT_NE(policy.find("default-src 'self'"), std::string::npos);
  EXPECT_NE(policy.find("object-src 'none'"), std::string::npos);
  // Scripts: never inline, never eval. (Styles may be inline: no code.)
  std::string scripts = policy.substr(policy.find("script-src"));
  // Cut at the first semicolon, so that the "unsafe" search covers the script sources alone and
  // not the styles, which may be inline.
  scripts = scripts.substr(0, scripts.find(';'));
  EXPECT_EQ(scripts.find("unsafe"), std::string::npos) << scripts;
  EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos);
}

// An empty origin means refused. In a policy a space parts sources, a semicolon parts directives
// and a comma parts whole policies, so a host with one of them could add rules of its own.
// Accepted addresses lose path and query, keep their port and get a lower-case host.
TEST(Csp, OriginOfKeepsOnlyAddressesThatCannotBreakThePolicy) {
  const struct {
    std::string_view url;
    std::string_view origin;
  } cases[] = {
      {"http://127.0.0.1:8787", "http://127.0.0.1:8787"},
      {"https://API.Example.com/trpc?x=1", "https://api.example.com"},
      {"wss://host:9/socket", "wss://host:9"},
      {"http://[::1]:8787/", "http://[::1]:8787"},
      {"ftp://host", ""},
      {"https://", ""},
      {"https://user@host", ""},
      {"https://host; script-src *", ""},
      {"https://host,evil", ""},
      {"javascript:alert(1)", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(origin_of(c.url), c.origin) << c.url;
}

TEST(Csp, TheServerComesFromTheEnvironmentOrTheDefault) {
  ::unsetenv("TIVRA_API_URL");
  EXPECT_EQ(api_origin_from_env(), "http://127.0.0.1:8787");
  ::setenv("TIVRA_API_URL", "https://pos.example.com/api", 1);
  EXPECT_EQ(api_origin_from_env(), "https://pos.example.com");
  ::setenv("TIVRA_API_URL", "http://127.0.0.1:40123", 1);
  EXPECT_EQ(api_origin_from_env(), "http://127.0.0.1:40123");
  // Not a server the page could call: the default, never a half-usable one.
  for (const char* unusable : {"https://x.com 'unsafe-eval'", "wss://pos.example.com", "127.0.0.1:8787", ""}) {
    ::setenv("TIVRA_API_URL", unusable, 1);
    // The wss address is one that origin_of accepts, yet it is no server for the page's http
    // calls, so the default is used here as well.
    EXPECT_EQ(api_origin_from_env(), "http://127.0.0.1:8787") << unusable;
  }
  ::unsetenv("TIVRA_API_URL");
}

// The product images come from the server, which on a shop's network or in
// the demo is a plain http one that "https:" does not cover.
TEST(Csp, ThePagesPolicyLetsImagesComeFromTheServer) {
  ::setenv("TIVRA_API_URL", "http://127.0.0.1:40123/api", 1);
  // Without assets there are no script hashes; the server's origin is read from the environment
  // and not passed in.
  const AssetTable no_assets{std::span<const AssetEntry>{}};
  std::string policy = page_policy(no_assets, {"ws://127.0.0.1:4000"});
  EXPECT_NE(policy.find("img-src 'self' data: blob: https: http://127.0.0.1:40123; "), std::string::npos) << policy;
  // The server stands before the sources passed in, and its "/api" path is gone.
  EXPECT_NE(policy.find("connect-src 'self' http://127.0.0.1:40123 ws://127.0.0.1:4000; "), std::string::npos)
      << policy;
  ::unsetenv("TIVRA_API_URL");
}

// The single quotes belong to the result, so it can go into the policy as it is. A digest of 32
// bytes gives 44 base64 characters, the last one "=".
TEST(Csp, HashOfAScriptIsItsSha256InBase64) {
  // echo -n "alert(1)" | openssl dgst -sha256 -binary | base64
  EXPECT_EQ(csp_hash_of("alert(1)"), "'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI='");
  EXPECT_EQ(csp_hash_of(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
}

}  // namespace
}  // namespace tivra::till::shell
