// The update-state document (state.json): its records, its exact writer and
// its strict reader. The file lives in the recovery folder and changes only
// through the transaction of state_file.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backup/src/utc_time.h"

namespace tivra::backup {

enum class FailureReason : std::uint8_t {
  FirstStartFailed = 0,
  StartFailed = 1,
  MigrationFailed = 2,
  InstallFailed = 3,
  Revert = 4,
};

std::optional<FailureReason> parse_failure_reason(std::string_view word);
const char* failure_reason_word(FailureReason reason);

enum class InstallerSource { Cache, Download, Missing };
const char* installer_source_word(InstallerSource s);
std::optional<InstallerSource> parse_installer_source(std::string_view word);

struct Pending {
  std::string from;
  std::string target;
  std::uint32_t attempts = 0;
  UtcTime startedAt;
  std::uint64_t seq = 0;
  // The start-up guard's one-time hand-over token (handover_token.h); only
  // written while one is recorded.
  std::optional<std::string> handoverToken;
  friend bool operator==(const Pending&, const Pending&) = default;
};

struct CameUp {
  std::string version;
  UtcTime at;
  friend bool operator==(const CameUp&, const CameUp&) = default;
};

struct BackupReport {
  std::string result;  // "backed-up", "skipped" or "refused"
  std::string reason;
  std::optional<std::string> oldVersion;
  std::optional<std::string> newVersion;
  UtcTime at;
  std::uint64_t durationMs = 0;
  std::int32_t exitCode = 0;
  std::optional<InstallerSource> installer;
  std::optional<std::uint64_t> backupBytes;
  friend bool operator==(const BackupReport&, const BackupReport&) = default;
};

struct Outcome {
  std::string version;
  std::string reason;  // a FailureReason word
  std::optional<std::string> detail;
  bool restored = false;
  UtcTime at;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

struct RevertRecord {
  std::string by;
  std::optional<std::string> verifier;
  std::optional<std::string> from;
  std::string to;
  UtcTime at;
  friend bool operator==(const RevertRecord&, const RevertRecord&) = default;
};

struct LastRestored {
  std::string version;
  UtcTime backupCreatedAt;
  friend bool operator==(const LastRestored&, const LastRestored&) = default;
};

struct UpdateState {
  std::uint32_t schema = 0;
  std::uint64_t seq = 0;
  std::optional<Pending> pending;
  std::optional<CameUp> cameUp;
  std::optional<BackupReport> lastBackup;
  std::optional<Outcome> outcome;
  std::optional<RevertRecord> revert;
  std::optional<LastRestored> lastRestored;
  friend bool operator==(const UpdateState&, const UpdateState&) = default;
};

// The document's text: two blanks per level, all eight keys in order,
// absent records as null, no line feed after the last brace.
std::string write_state_json(const UpdateState& state);

// One report as one compact line of JSON, its keys in the record's order;
// ill-formed text is repaired, never refused.
std::string backup_report_json(const BackupReport& report);

struct StateParse {
  std::optional<UpdateState> state;  // none = rejected
  std::string error;                 // the reader's reason when rejected
};

// Accepts one leading byte-order mark; refuses duplicate keys, values of the
// wrong type or range, missing required keys and anything after the object.
StateParse parse_state_file(std::string_view bytes);

}  // namespace tivra::backup
