// Sales the till could not send yet: counting the rows of its outbox, and
// exporting them (with copies of the database files) to a folder in the
// user's Documents before an older version's database is put back. Neither
// ever writes the till's database or a backup: both read a temporary copy
// of the database files, opened read-only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/expected.h"
#include "recovery/src/app_context.h"

namespace tivra::recovery {

struct OutboxError {
  enum class Kind { Io, Database };
  Kind kind = Kind::Io;
  std::string text;  // Io: the system's text; Database: the engine's
  std::string message() const;
};

inline constexpr const char* unsent_sales_file = "unsent-sales.json";
inline constexpr const char* unsent_sales_note =
    "Sales rung on this till that had not reached the Tivra server. Nothing was deleted from the till.";

// Every row of the outbox now, whatever its status; 0 without a database
// or without the table.
Expected<std::uint32_t, OutboxError> count_unsent_sales(const std::filesystem::path& data_dir);

// "Tivra unsent sales <local time>" in the Documents folder with the
// database files of now and of the newest backup and unsent-sales.json;
// answers the folder.
Expected<std::filesystem::path, OutboxError> export_unsent_sales(AppContext& context);

}  // namespace tivra::recovery
