/*
 * Looks up embedded front-end assets by path. Requests go through serve, which tries a series of
 * candidate paths with find, relying on the table being sorted.
 */
#include "shell/assets.h"

#include <algorithm>
#include <string>

namespace tivra::till::shell {

// The search yields the first entry not below path, possibly a different one: "/b" among "/a" and
// "/c" lands on "/c", hence the equality test.
const AssetEntry* AssetTable::find(std::string_view path) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                             [](const AssetEntry& entry, std::string_view key) { return entry.path < key; });
  if (it == entries_.end() || it->path != path) return nullptr;
  return &*it;
}

const AssetEntry* AssetTable::serve(std::string_view path) const {
  path = path.substr(0, path.find_first_of("?#"));
  std::string wanted(path);
  if (wanted.empty() || wanted.front() != '/') wanted.insert(wanted.begin(), '/');
  if (const AssetEntry* entry = find(wanted)) return entry;
  if (const AssetEntry* entry = find(wanted + ".html")) return entry;
  // "/settings/" and "/settings" both mean the folder's own page.
  std::string folder = wanted;
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  // For "/" the folder is empty by now, giving "/index.html".
  if (const AssetEntry* entry = find(folder + "/index.html")) return entry;
  return find("/index.html");
}

std::vector<std::string_view> AssetTable::script_hashes() const {
  std::vector<std::string_view> hashes;
  for (const AssetEntry& entry : entries_)
    if (!entry.csp_hash.empty()) hashes.push_back(entry.csp_hash);
  return hashes;
}

}  // namespace tivra::till::shell
