// Applies the migration list to an offline database and reads what it has
// applied. The start-up guard, the SQL bridge's first load and the recovery
// tool all use this one migrator, so they agree on what is due.
//
// The bookkeeping table `_tivra_migrations` records, per applied version, its
// description, when and how long it ran, whether it succeeded, and the SHA-256
// of its SQL text. Its name and columns are part of the file format: later
// builds read them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "offline_db/migrations.h"

struct sqlite3;

namespace tivra::offline_db {

inline constexpr std::string_view migrations_table = "_tivra_migrations";

struct AppliedMigration {
  std::int64_t version = 0;
  std::string description;
  std::int64_t installed_on_ms = 0;
  bool success = false;
  std::string checksum;  // the 32 raw bytes of the SHA-256
  std::int64_t execution_ms = 0;
};

// SHA-256 of a migration's SQL text, as 32 raw bytes.
std::string migration_checksum(std::string_view sql);
// Lower-case hex of raw bytes, for messages and tests.
std::string to_hex(std::string_view bytes);

// What the database records, in ascending version order; empty when the
// bookkeeping table does not exist yet.
Result<std::vector<AppliedMigration>> read_applied_migrations(sqlite3* db);

// The versions of `migrations` not yet recorded as successful.
Result<std::vector<std::int64_t>> pending_migrations(sqlite3* db, std::span<const Migration> migrations);

// Checks what the database records against `migrations` and then runs every
// migration not yet applied, in ascending order, each in its own transaction
// that also records it. Refuses, running nothing, when a recorded version
// failed, is missing from the list, or has another checksum. A migration whose
// SQL fails is rolled back and not recorded; the ones before it stay applied.
// Answers the versions it applied.
Result<std::vector<std::int64_t>> apply_migrations(sqlite3* db, std::span<const Migration> migrations);

}  // namespace tivra::offline_db
