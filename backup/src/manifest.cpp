/*
 * Turns a Manifest into JSON text and back. Writing goes from manifest_json to write_manifest;
 * reading goes through decode_manifest, which hands the nested parts to read_db, read_installer
 * and read_files. These helpers report bad input by throwing DecodeError, and decode_manifest
 * turns it into an error string, so they must be called only from within its try block. Decoding
 * checks the form only; verify_backup judges the schema number and the files.
 */
#include "backup/src/manifest.h"

#include <array>

#include "backup/src/primitives.h"
#include "backup/src/strict_json.h"

namespace tivra::backup {
namespace {

namespace sj = strict_json;
using sj::Json;
using sj::OrderedJson;

// The position of each word is the numeric value of its BackupReason, and the tables are used in
// both directions. A new reason must be added at the same place in both the enum and the table, or
// saved manifests would read back with another meaning.
constexpr std::array<const char*, 3> reason_words = {"installer", "app-update", "manual"};
// Tied to the order of DbMode in the same way: "vacuum-into" is at index 1, the value of
// DbMode::VacuumInto.
constexpr std::array<const char*, 3> mode_words = {"closed-copy", "vacuum-into", "none"};

// Returns an index that callers cast to the enum. An unknown word throws, so the cast never
// receives a value outside the table.
template <std::size_t N>
std::size_t word_index(const std::array<const char*, N>& words, const std::string& word) {
  for (std::size_t i = 0; i < N; ++i)
    if (word == words[i]) return i;
  throw sj::DecodeError{"unknown variant `" + word + "`"};
}

std::vector<FileEntry> read_files(const Json& v) {
  if (!v.is_array()) throw sj::DecodeError{"invalid type for `files`: expected an array"};
  std::vector<FileEntry> files;
  for (const Json& e : v) {
    // Called only for its check that the entry is an object; the result is not needed.
    sj::object(e, "files");
    // Braced initialisers are evaluated left to right, so if several fields are bad, the error
    // names the first in the order path, size, sha256.
    files.push_back(FileEntry{sj::text(sj::require(e, "path"), "path"),
                              sj::unsigned_int(sj::require(e, "size"), "size"),
                              sj::text(sj::require(e, "sha256"), "sha256")});
  }
  return files;
}

DbInfo read_db(const Json& v) {
  const Json& o = sj::object(v, "db");
  DbInfo db;
  db.mode = static_cast<DbMode>(word_index(mode_words, sj::text(sj::require(o, "mode"), "mode")));
  const Json& files = sj::require(o, "files");
  if (!files.is_array()) throw sj::DecodeError{"invalid type for `files`: expected an array"};
  // The elements have no key of their own, so an error in one is reported under `files`.
  for (const Json& f : files) db.files.push_back(sj::text(f, "files"));
  return db;
}

InstallerInfo read_installer(const Json& v) {
  const Json& o = sj::object(v, "installer");
  InstallerInfo info;
  const std::string source = sj::text(sj::require(o, "source"), "source");
  // The source words are defined with InstallerSource, not in a table here. An unknown one is
  // reported in the same wording as word_index uses.
  const auto parsed = parse_installer_source(source);
  if (!parsed) throw sj::DecodeError{"unknown variant `" + source + "`"};
  info.source = *parsed;
  // The path and digest may be absent, as when no installer was saved, but `source` and `url` are
  // required.
  info.path = sj::optional_text(o, "path");
  info.sha256 = sj::optional_text(o, "sha256");
  info.url = sj::text(sj::require(o, "url"), "url");
  return info;
}

}  // namespace

// Indexes without a range check, so `r` must be one of the declared enum values.
const char* backup_reason_word(BackupReason r) { return reason_words[static_cast<std::size_t>(r)]; }

// Unlike word_index, answers none for an unknown word instead of throwing, so it can be used
// outside decoding.
std::optional<BackupReason> parse_backup_reason(std::string_view word) {
  for (std::size_t i = 0; i < reason_words.size(); ++i)
    if (word == reason_words[i]) return static_cast<BackupReason>(i);
  return std::nullopt;
}

const char* db_mode_word(DbMode m) { return mode_words[static_cast<std::size_t>(m)]; }

// The keys here must match those decode_manifest and its helpers look up; a renamed key would make
// saved manifests fail to decode or lose an optional value.
std::string manifest_json(const Manifest& m) {
  OrderedJson files = OrderedJson::array();
  for (const FileEntry& f : m.files) {
    OrderedJson e = OrderedJson::object();
    e["path"] = f.path;
    e["size"] = f.size;
    e["sha256"] = f.sha256;
    files.push_back(std::move(e));
  }
  OrderedJson db = OrderedJson::object();
  db["mode"] = db_mode_word(m.db.mode);
  db["files"] = OrderedJson::array();
  for (const std::string& f : m.db.files) db["files"].push_back(f);
  OrderedJson installer = OrderedJson::object();
  installer["source"] = installer_source_word(m.installer.source);
  // Assigned even without a value, so the key is not left out when there is no installer file.
  installer["path"] = sj::optional_value(m.installer.path);
  installer["sha256"] = sj::optional_value(m.installer.sha256);
  installer["url"] = m.installer.url;

  OrderedJson o = OrderedJson::object();
  o["schema"] = m.schema;
  o["version"] = m.version;
  o["createdAt"] = format_rfc3339(m.createdAt);
  o["reason"] = backup_reason_word(m.reason);
  o["platform"] = m.platform;
  o["installDir"] = sj::optional_value(m.installDir);
  o["db"] = std::move(db);
  o["installer"] = std::move(installer);
  o["durationMs"] = m.durationMs;
  o["files"] = std::move(files);
  return sj::pretty(o);
}

// Nothing is hashed here: `m.files` must already hold the final sizes and digests of the files.
Status write_manifest(const std::filesystem::path& folder, const Manifest& m) {
  return write_file_synced(folder / manifest_file_name, manifest_json(m));
}

// Gives either a full manifest with an empty error, or no manifest and the first problem found;
// fields read before the problem are discarded.
ManifestDecode decode_manifest(std::string_view text) {
  try {
    const Json o = sj::parse_object(text);
    Manifest m;
    // The upper bound keeps the cast exact: 4294967296 is refused instead of wrapping round to 0.
    m.schema = static_cast<std::uint32_t>(sj::unsigned_int(sj::require(o, "schema"), "schema", UINT32_MAX));
    m.version = sj::text(sj::require(o, "version"), "version");
    m.createdAt = sj::time(sj::require(o, "createdAt"), "createdAt");
    m.reason = static_cast<BackupReason>(word_index(reason_words, sj::text(sj::require(o, "reason"), "reason")));
    m.platform = sj::text(sj::require(o, "platform"), "platform");
    m.installDir = sj::optional_text(o, "installDir");
    m.db = read_db(sj::require(o, "db"));
    m.installer = read_installer(sj::require(o, "installer"));
    m.durationMs = sj::unsigned_int(sj::require(o, "durationMs"), "durationMs");
    m.files = read_files(sj::require(o, "files"));
    return ManifestDecode{std::move(m), {}};
  } catch (const sj::DecodeError& e) {
    return ManifestDecode{std::nullopt, e.message};
  }
}

}  // namespace tivra::backup
