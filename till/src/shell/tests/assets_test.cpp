#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "shell/assets.h"
#include "shell/csp.h"

namespace tivra::till::shell {
const AssetTable& fixture_asset_table();
}

namespace tivra::till::shell {
namespace {

TEST(AssetTable, ServesPathsWithThePageFallback) {
  const AssetTable& table = fixture_asset_table();
  struct Case {
    std::string_view request;
    std::string_view served;
  };
  const Case cases[] = {
      {"/index.html", "/index.html"},
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/about", "/about.html"},              // path + ".html"
      {"/settings", "/settings/index.html"},  // path + "/index.html"
      {"/settings/", "/settings/index.html"},
      {"/settings/users", "/index.html"},  // a route of the page
      {"/assets/app.js?v=2#x", "/assets/app.js"},
      {"/assets/missing.js", "/index.html"},
      {"/_redirects", "/_redirects"},
      {"assets/app.css", "/assets/app.css"},
  };
  for (const auto& c : cases) {
    const AssetEntry* entry = table.serve(c.request);
    ASSERT_NE(entry, nullptr) << c.request;
    EXPECT_EQ(entry->path, c.served) << c.request;
  }
}

TEST(AssetTable, FindsOnlyExactPaths) {
  const AssetTable& table = fixture_asset_table();
  EXPECT_NE(table.find("/about.html"), nullptr);
  EXPECT_EQ(table.find("/about"), nullptr);
  EXPECT_EQ(table.find("/ABOUT.html"), nullptr);
  EXPECT_EQ(table.find(""), nullptr);
  // Every entry is found, which holds only when the generator sorted them.
  for (const AssetEntry& entry : table.entries()) EXPECT_EQ(table.find(entry.path), &entry) << entry.path;
  EXPECT_TRUE(std::is_sorted(table.entries().begin(), table.entries().end(),
                             [](const AssetEntry& a, const AssetEntry& b) { return a.path < b.path; }));
}

TEST(AssetTable, CarriesContentTypesBytesAndScriptHashes) {
  const AssetTable& table = fixture_asset_table();
  const struct {
    std::string_view path;
    std::string_view type;
  } types[] = {{"/index.html", "text/html; charset=utf-8"},
               {"/assets/app.js", "text/javascript; charset=utf-8"},
               {"/assets/app.css", "text/css; charset=utf-8"},
               {"/version.json", "application/json"},
               {"/_redirects", "text/plain; charset=utf-8"}};
  for (const auto& t : types) {
    const AssetEntry* entry = table.find(t.path);
    ASSERT_NE(entry, nullptr) << t.path;
    EXPECT_EQ(entry->content_type, t.type) << t.path;
  }
  EXPECT_EQ(table.find("/version.json")->bytes, R"({"version":"0.4.9"})");
  EXPECT_EQ(table.find("/_redirects")->bytes, "/*    /index.html   200\n");

  // Only scripts carry a hash, and it is the digest of the stored bytes.
  const AssetEntry* script = table.find("/assets/app.js");
  EXPECT_EQ(script->csp_hash, csp_hash_of(script->bytes));
  EXPECT_EQ(table.find("/index.html")->csp_hash, "");
  const AssetEntry* other_script = table.find("/assets/close.js");
  EXPECT_EQ(table.script_hashes(), (std::vector<std::string_view>{script->csp_hash, other_script->csp_hash}));
}

TEST(AssetTable, KeepsEveryByteValueAsItIs) {
  // Every byte, then the ones a C++ literal treats specially, with digits
  // right after an escaped byte.
  std::string expected;
  for (int b = 0; b < 256; ++b) expected.push_back(static_cast<char>(b));
  expected += std::string(
      "\0"
      "123\"\\?"
      "?=\x7f"
      "9",
      11);  // split, or GCC warns of the trigraph "??="
  const AssetEntry* entry = fixture_asset_table().find("/all-bytes.bin");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->bytes, expected);
  EXPECT_EQ(entry->content_type, "application/octet-stream");
}

TEST(AssetTable, AnEmptyTableServesNothing) {
  AssetTable empty{std::span<const AssetEntry>()};
  EXPECT_EQ(empty.serve("/"), nullptr);
  EXPECT_TRUE(empty.script_hashes().empty());
}

}  // namespace
}  // namespace tivra::till::shell
