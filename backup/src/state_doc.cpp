/*
 * Turns the update state into JSON text and back. Writing builds one ordered object per record, so
 * the order of the assignments is the order of the keys in the file. Reading goes the other way
 * through one reader per record, and a reader reports a bad value by throwing DecodeError.
 * parse_state_file catches that and rejects the whole document, so callers get a complete state or
 * a reason, never a partly filled one. The enum words come from two tables that are indexed by
 * enum value.
 */
#include "backup/src/state_doc.h"

#include <array>

#include "backup/src/strict_json.h"

namespace tivra::backup {
namespace {

namespace sj = strict_json;
using sj::Json;
using sj::OrderedJson;

// The position of each word is the numeric value of its FailureReason, so the order here and in
// the enum must change together.
constexpr std::array<const char*, 5> reason_words = {"first_start_failed", "start_failed", "migration_failed",
                                                     "install_failed", "revert"};
// In the order of InstallerSource, which numbers its values from 0: Cache, Download, Missing.
constexpr std::array<const char*, 3> source_words = {"cache", "download", "missing"};

OrderedJson time_value(const UtcTime& t) { return format_rfc3339(t); }

OrderedJson pending_json(const Pending& p) {
  OrderedJson o = OrderedJson::object();
  o["from"] = p.from;
  o["target"] = p.target;
  o["attempts"] = p.attempts;
  o["startedAt"] = time_value(p.startedAt);
  o["seq"] = p.seq;
  // Left out rather than written as null, unlike the optional members of the other records.
  if (p.handoverToken) o["handoverToken"] = *p.handoverToken;
  return o;
}

OrderedJson came_up_json(const CameUp& c) {
  OrderedJson o = OrderedJson::object();
  o["version"] = c.version;
  o["at"] = time_value(c.at);
  return o;
}

// Serves both the lastBackup record in the state file and the single line of backup_report_json,
// so a change of keys here shows in both.
OrderedJson report_json(const BackupReport& r) {
  OrderedJson o = OrderedJson::object();
  o["result"] = r.result;
  o["reason"] = r.reason;
  o["oldVersion"] = sj::optional_value(r.oldVersion);
  o["newVersion"] = sj::optional_value(r.newVersion);
  o["at"] = time_value(r.at);
  o["durationMs"] = r.durationMs;
  o["exitCode"] = r.exitCode;
  // A default-constructed OrderedJson is null, so the key is present even when there is no value.
  o["installer"] = r.installer ? OrderedJson(installer_source_word(*r.installer)) : OrderedJson();
  o["backupBytes"] = r.backupBytes ? OrderedJson(*r.backupBytes) : OrderedJson();
  return o;
}

OrderedJson outcome_json(const Outcome& x) {
  OrderedJson o = OrderedJson::object();
  o["version"] = x.version;
  o["reason"] = x.reason;
  o["detail"] = sj::optional_value(x.detail);
  o["restored"] = x.restored;
  o["at"] = time_value(x.at);
  return o;
}

OrderedJson revert_json(const RevertRecord& r) {
  OrderedJson o = OrderedJson::object();
  o["by"] = r.by;
  o["verifier"] = sj::optional_value(r.verifier);
  o["from"] = sj::optional_value(r.from);
  o["to"] = r.to;
  o["at"] = time_value(r.at);
  return o;
}

OrderedJson last_restored_json(const LastRestored& l) {
  OrderedJson o = OrderedJson::object();
  o["version"] = l.version;
  o["backupCreatedAt"] = time_value(l.backupCreatedAt);
  return o;
}

// Takes the record's own writer as to_json and calls it only when there is a value.
template <class T, class F>
OrderedJson or_null(const std::optional<T>& v, F to_json) {
  return v ? to_json(*v) : OrderedJson();
}

// A record member: absent and null both read as none.
const Json* record(const Json& doc, const char* key) {
  const Json* v = sj::find(doc, key);
  if (v == nullptr || v->is_null()) return nullptr;
  return &sj::object(*v, key);
}

Pending read_pending(const Json& o) {
  Pending p;
  p.from = sj::text(sj::require(o, "from"), "from");
  p.target = sj::text(sj::require(o, "target"), "target");
  // The upper bound is passed to the reader, so a larger number is refused before the cast could
  // cut it down.
  p.attempts = static_cast<std::uint32_t>(sj::unsigned_int(sj::require(o, "attempts"), "attempts", UINT32_MAX));
  p.startedAt = sj::time(sj::require(o, "startedAt"), "startedAt");
  // A record without "seq" keeps 0. That is never greater than a restore marker's number, so
  // restore_status does not clear a marker on its account.
  if (const Json* s = sj::find(o, "seq")) p.seq = sj::unsigned_int(*s, "seq");
  p.handoverToken = sj::optional_text(o, "handoverToken");
  return p;
}

CameUp read_came_up(const Json& o) {
  return CameUp{sj::text(sj::require(o, "version"), "version"), sj::time(sj::require(o, "at"), "at")};
}

BackupReport read_report(const Json& o) {
  BackupReport r;
  r.result = sj::text(sj::require(o, "result"), "result");
  r.reason = sj::text(sj::require(o, "reason"), "reason");
  r.oldVersion = sj::optional_text(o, "oldVersion");
  r.newVersion = sj::optional_text(o, "newVersion");
  r.at = sj::time(sj::require(o, "at"), "at");
  r.durationMs = sj::unsigned_int(sj::require(o, "durationMs"), "durationMs");
  r.exitCode = sj::signed_int32(sj::require(o, "exitCode"), "exitCode");
  if (auto word = sj::optional_text(o, "installer")) {
    r.installer = parse_installer_source(*word);
    // An unknown word rejects the whole document; dropping it would make it look as if no
    // installer had been recorded.
    if (!r.installer) throw sj::DecodeError{"unknown variant `" + *word + "`"};
  }
  // The writer stores a missing size as null, so null has to read back as none and not as a wrong
  // type.
  if (const Json* b = sj::find(o, "backupBytes"); b && !b->is_null())
    r.backupBytes = sj::unsigned_int(*b, "backupBytes");
  return r;
}

Outcome read_outcome(const Json& o) {
  Outcome x;
  x.version = sj::text(sj::require(o, "version"), "version");
  // Kept as plain text: a word that parse_failure_reason does not know still passes here.
  x.reason = sj::text(sj::require(o, "reason"), "reason");
  x.detail = sj::optional_text(o, "detail");
  x.restored = sj::boolean(sj::require(o, "restored"), "restored");
  x.at = sj::time(sj::require(o, "at"), "at");
  return x;
}

RevertRecord read_revert(const Json& o) {
  RevertRecord r;
  r.by = sj::text(sj::require(o, "by"), "by");
  r.verifier = sj::optional_text(o, "verifier");
  r.from = sj::optional_text(o, "from");
  r.to = sj::text(sj::require(o, "to"), "to");
  r.at = sj::time(sj::require(o, "at"), "at");
  return r;
}

LastRestored read_last_restored(const Json& o) {
  return LastRestored{sj::text(sj::require(o, "version"), "version"),
                      sj::time(sj::require(o, "backupCreatedAt"), "backupCreatedAt")};
}

}  // namespace

// Compares the whole word, case included. "migration_failed" is found at index 2 and gives
// MigrationFailed; an unknown or empty word gives none.
std::optional<FailureReason> parse_failure_reason(std::string_view word) {
  for (std::size_t i = 0; i < reason_words.size(); ++i)
    if (word == reason_words[i]) return static_cast<FailureReason>(i);
  return std::nullopt;
}

// The value is used directly as the index, so only the declared enumerators may be passed.
const char* failure_reason_word(FailureReason reason) { return reason_words[static_cast<std::size_t>(reason)]; }

const char* installer_source_word(InstallerSource s) { return source_words[static_cast<std::size_t>(s)]; }

std::optional<InstallerSource> parse_installer_source(std::string_view word) {
  for (std::size_t i = 0; i < source_words.size(); ++i)
    if (word == source_words[i]) return static_cast<InstallerSource>(i);
  return std::nullopt;
}

std::string backup_report_json(const BackupReport& report) {
  // An indent of -1 keeps everything on one line. The replace handler puts U+FFFD in place of
  // invalid UTF-8, where the library's default would throw.
  return report_json(report).dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

// Writes schema and seq as they stand in the state; change_under_lock sets both before it calls
// this.
std::string write_state_json(const UpdateState& s) {
  OrderedJson doc = OrderedJson::object();
  doc["schema"] = s.schema;
  doc["seq"] = s.seq;
  doc["pending"] = or_null(s.pending, pending_json);
  doc["cameUp"] = or_null(s.cameUp, came_up_json);
  doc["lastBackup"] = or_null(s.lastBackup, report_json);
  doc["outcome"] = or_null(s.outcome, outcome_json);
  doc["revert"] = or_null(s.revert, revert_json);
  doc["lastRestored"] = or_null(s.lastRestored, last_restored_json);
  return sj::pretty(doc);
}

StateParse parse_state_file(std::string_view bytes) {
  // The mark is taken off once, so a second one reaches the parser as content.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  try {
    const Json doc = sj::parse_object(bytes);
    // Filled step by step but handed out only at the end, so an error in the last record also
    // discards the earlier ones. No top-level key is required: an empty object gives a state with
    // schema 0, sequence 0 and no records.
    UpdateState s;
    if (const Json* v = sj::find(doc, "schema"))
      s.schema = static_cast<std::uint32_t>(sj::unsigned_int(*v, "schema", UINT32_MAX));
    if (const Json* v = sj::find(doc, "seq")) s.seq = sj::unsigned_int(*v, "seq");
    if (const Json* r = record(doc, "pending")) s.pending = read_pending(*r);
    if (const Json* r = record(doc, "cameUp")) s.cameUp = read_came_up(*r);
    if (const Json* r = record(doc, "lastBackup")) s.lastBackup = read_report(*r);
    if (const Json* r = record(doc, "outcome")) s.outcome = read_outcome(*r);
    if (const Json* r = record(doc, "revert")) s.revert = read_revert(*r);
    if (const Json* r = record(doc, "lastRestored")) s.lastRestored = read_last_restored(*r);
    return StateParse{std::move(s), {}};
  } catch (const sj::DecodeError& e) {
    return StateParse{std::nullopt, e.message};
  }
}

}  // namespace tivra::backup
