// The schema of the offline database `tivra-offline.db`, as the ordered list of
// its migrations. The list is the schema: nothing creates tables at run time.
//
// Every migration is additive (new tables, indexes, triggers and NULL-able
// columns; fills only of tables it creates) and, once released, frozen byte
// for byte: databases record a checksum of each applied text and refuse to
// open when it differs. A new migration takes a version above every released
// one; there is no version 22 and the versions must never be renumbered.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tivra::offline_db {

enum class MigrationKind : std::uint8_t {
  up = 0,  // the only kind: no migration has a reverse
};

struct Migration {
  std::int64_t version;
  std::string_view description;
  std::string_view sql;  // one or more statements, run as one unit
  MigrationKind kind = MigrationKind::up;
};

// The 27 migrations in ascending version order (1 to 21, 23 to 28).
std::span<const Migration> offline_migrations();

// The connection string under which the page opens the database, and the
// file name it stands for in the application data folder.
inline constexpr std::string_view offline_db_connection = "sqlite:tivra-offline.db";
inline constexpr std::string_view offline_db_file_name = "tivra-offline.db";

}  // namespace tivra::offline_db
