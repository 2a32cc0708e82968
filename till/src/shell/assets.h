// The embedded asset table: the built front end compiled into the program
// (a generated source, see tools/embed-assets), and the way the shell serves
// it. Entries are sorted by path, so a path is found by binary search; the
// bytes are stored as they are.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace tivra::till::shell {

struct AssetEntry {
  std::string_view path;          // from the root: "/index.html"
  std::string_view content_type;  // "text/javascript; charset=utf-8"
  std::string_view bytes;
  std::string_view csp_hash;  // "'sha256-<base64>'" for a script, else empty
};

class AssetTable {
 public:
  // `entries` must be sorted by path and outlive the table (the generated
  // source keeps them in static storage).
  explicit AssetTable(std::span<const AssetEntry> entries) : entries_(entries) {}

  // The entry with exactly this path, or null.
  const AssetEntry* find(std::string_view path) const;

  // What a request for `path` is answered with: the path itself, then the
  // path with ".html", then with "/index.html" appended, and at last the page
  // "/index.html", so that every route of the page loads the page. A query or
  // fragment is ignored. Null only when the table has no page at all.
  const AssetEntry* serve(std::string_view path) const;

  // The source expressions of every script, in path order.
  std::vector<std::string_view> script_hashes() const;

  std::span<const AssetEntry> entries() const { return entries_; }

 private:
  std::span<const AssetEntry> entries_;
};

// The front end built into this program.
const AssetTable& embedded_asset_table();

}  // namespace tivra::till::shell
