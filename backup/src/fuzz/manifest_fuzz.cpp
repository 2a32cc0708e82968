// Arbitrary bytes as a backup's manifest.json. A manifest the decoder accepts
// must be written back as one that decodes to the same manifest, and the
// paths it lists, which verification and restore join to the backup's
// folder, must either be refused or stay inside that folder.
#include <filesystem>

#include "backup/src/listing.h"
#include "backup/src/manifest.h"
#include "tools/fuzz/fuzz_checks.h"

namespace {

using namespace tivra::backup;

void expect_inside(const std::filesystem::path& folder, std::string_view manifest_path) {
  const auto joined = inside_backup(folder, manifest_path);
  if (!joined) return;
  const auto relative = joined->lexically_normal().lexically_relative(folder);
  tivra::fuzz::expect(!relative.empty() && *relative.begin() != "..",
                      "a manifest path joins to a place outside the backup", manifest_path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto read = [](std::string_view text) {
    ManifestDecode decoded = decode_manifest(text);
    if (!decoded.manifest) tivra::fuzz::expect_reason(decoded.error);
    return decoded.manifest;
  };
  const auto manifest = tivra::fuzz::expect_round_trip(tivra::fuzz::bytes_of(data, size), read, manifest_json);
  if (!manifest) return 0;
  const std::filesystem::path folder = "/data/backups/0.4.9";
  for (const FileEntry& entry : manifest->files) expect_inside(folder, entry.path);
  if (manifest->installer.path) expect_inside(folder, *manifest->installer.path);
  return 0;
}
