// The restore: puts the till's data folder and its web view folder back as a
// backup holds them, through the restore journal, so that a restore cut
// short continues from its last recorded stage when it is called again. The
// live entries are moved aside into the last-revert places, never deleted.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backup/src/error.h"
#include "backup/src/listing.h"

namespace tivra::backup {

struct RestorePart {
  std::string name;  // "data" or "webview": also its folder in the backup
  std::filesystem::path live;
  std::filesystem::path aside;
};

std::vector<RestorePart> restore_parts(const std::filesystem::path& data_dir,
                                       const std::optional<std::filesystem::path>& webview_dir);

// The entry names directly in a part's live folder, sorted by their bytes;
// the data part never lists "backups" or "recovery". Failure: "listing {}".
Expected<std::vector<std::string>> list_part_entries(const RestorePart& part);

// Removes every real folder named as one of the nine caches, at any depth;
// links are neither followed nor touched.
Status remove_cache_folders(const std::filesystem::path& folder);

Status verify_restored(const SavedBackup& backup, const std::vector<RestorePart>& parts);

Status restore_backup(const std::filesystem::path& data_dir, const SavedBackup& backup,
                      const std::optional<std::filesystem::path>& webview_dir, const std::optional<std::string>& by);

// What the restore journal says. A journal is only ever written through a
// rename, so one that is there but cannot be read or does not parse comes
// from a bad disk or a hand: it proves no restore of ours, and only a person
// with the PIN may act on it.
enum class RestoreStatus {
  none,        // no restore under way (a journal older than the pending update is cleared)
  unfinished,  // a restore of ours stopped before it finished
  damaged,     // a journal is there but cannot be read or does not parse
};

Expected<RestoreStatus> restore_status(const std::filesystem::path& data_dir);

}  // namespace tivra::backup
