/*
 * Writes and reads the small JSON record of a restore. Both functions report trouble as false and
 * leave it to the caller whether that matters.
 */
#include "recovery/flow/skip_version.h"

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "backup/src/layout.h"

namespace tivra::recovery {

bool write_skip_version(const std::filesystem::path& data_dir, const std::string& restored_to,
                        const std::string& taken_away, backup::UtcTime at) {
  nlohmann::ordered_json doc;
  std::string when = backup::format_rfc3339(at);
  if (when.ends_with('Z')) when.replace(when.size() - 1, 1, "+00:00");  // the update state's form
  doc["at"] = when;
  doc["restoredTo"] = restored_to;
  doc["version"] = taken_away;
  // Opening truncates, so an earlier record is replaced and not added to.
  std::ofstream out(backup::skip_version_path(data_dir), std::ios::binary | std::ios::trunc);
  out << doc.dump();
  // Closed before the test, because buffered text may fail to reach the disk only at this point.
  out.close();
  return static_cast<bool>(out);
}

bool skip_record_restored(const std::filesystem::path& data_dir, const std::string& version, backup::UtcTime since) {
  std::ifstream in(backup::skip_version_path(data_dir), std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // Text that does not parse gives a discarded value, which is no object and so fails the next
  // check.
  const auto doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return false;
  const auto to = doc.find("restoredTo");
  const auto at = doc.find("at");
  if (to == doc.end() || at == doc.end() || !to->is_string() || !at->is_string()) return false;
  if (to->get<std::string>() != version) return false;
  const auto when = backup::parse_rfc3339(at->get<std::string>());
  // A record made at exactly `since` counts.
  return when && *when >= since;
}

}  // namespace tivra::recovery
