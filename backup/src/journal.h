// The restore journal (recovery/restore-journal.json): a restore of a given
// backup is under way and how far it got. Also the two per-user one-shot
// values of the RunOnce key, TivraRecoveryRestore (set by the recovery tool,
// removed with the journal) and TivraRecoveryCheck (only ever removed).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "backup/src/error.h"
#include "backup/src/primitives.h"
#include "backup/src/utc_time.h"

namespace tivra::backup {

enum class RestorePhase { Started, AsideDone, DataDone };
const char* restore_phase_word(RestorePhase p);

struct Marker {
  std::string version;
  RestorePhase phase = RestorePhase::Started;
  std::uint64_t seq = 0;
  UtcTime at;
  std::optional<std::string> by;
  friend bool operator==(const Marker&, const Marker&) = default;
};

struct MarkerRead {
  enum class Kind { none, marker, damaged, unreadable };
  Kind kind = Kind::none;
  Marker marker;      // Kind::marker
  std::string error;  // damaged: the reader's reason
  fs::SysError sys;   // unreadable: the system's error
};

inline constexpr const char* runonce_key = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
inline constexpr const char* runonce_restore_value = "TivraRecoveryRestore";
inline constexpr const char* runonce_check_value = "TivraRecoveryCheck";

std::filesystem::path restore_journal_path(const std::filesystem::path& data_dir);

std::string marker_json(const Marker& m);
// Strict: the four required keys once each, a known phase word, no BOM.
std::optional<Marker> parse_marker(std::string_view text, std::string* error = nullptr);

// Refused reads (another program's handle) are retried for `window`. Text
// that is not UTF-8 reads as damaged, so a fresh restore can replace it.
MarkerRead read_marker(const std::filesystem::path& data_dir,
                       std::chrono::steady_clock::duration window = retry_window);

// Through the temporary file restore-journal.json.<pid>.tmp and a rename.
// Failures: "creating the recovery folder", write_file_synced's steps,
// "replacing {}".
Status write_marker(const std::filesystem::path& data_dir, const Marker& m);

// Removes the journal (a missing one counts as removed) and then the value
// TivraRecoveryRestore. Failure: "removing the restore marker".
Status clear_restore_marker(const std::filesystem::path& data_dir,
                            std::chrono::steady_clock::duration window = retry_window);

void set_runonce_restore(std::string_view command_line);
void clear_runonce_check();

}  // namespace tivra::backup
