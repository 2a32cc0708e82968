// skip-version.json: written when a restore takes a version away, so that the
// till does not offer that version again ("version"), and read back by the
// flow to recognise a backup that was already put back ("restoredTo", "at").
#pragma once

#include <filesystem>
#include <string>

#include "backup/src/utc_time.h"

namespace tivra::recovery {

// Compact, members in name order, no line end; written whole, not through a
// temporary file. False when it could not be written.
bool write_skip_version(const std::filesystem::path& data_dir, const std::string& restored_to,
                        const std::string& taken_away, backup::UtcTime at);

// Whether the record says `version` was put back at or after `since`. Any
// read or parse failure, a missing member or one of another type: false.
bool skip_record_restored(const std::filesystem::path& data_dir, const std::string& version, backup::UtcTime since);

}  // namespace tivra::recovery
