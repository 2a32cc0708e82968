/*
 * Keeps the restore journal, a small JSON document recording how far a restore has come, and the
 * one-shot registry values that go with it. Writing goes through a temporary file and a rename, so
 * a reader finds the former journal or the new one, not a half-written mix. Reading tells a
 * missing journal from one that cannot be read and one whose contents are damaged. Clearing
 * removes the journal first and the registry value after it.
 */
#include "backup/src/journal.h"

#include <array>
#include <cerrno>

#include "backup/src/layout.h"
#include "backup/src/strict_json.h"
#include "core/utf8.h"
#include "platform/process.h"
#include "platform/registry_values.h"

namespace tivra::backup {
namespace {

namespace sj = strict_json;

// The order must follow the values of RestorePhase, since writing indexes this table by phase and
// parsing turns the index back into one. The words are stored in journals, so changing one makes
// existing journals fail to parse.
constexpr std::array<const char*, 3> phase_words = {"started", "asideDone", "dataDone"};

// The RunOnce key of the store of our own; every failure is dropped, as the
// one-shot values only ever help a later sign-in.
void remove_runonce_value(const char* name) {
  const auto root = platform::registry::default_root();
  if (!root) return;
  platform::registry::Store store(*root);
  (void)store.remove(runonce_key, name);
}

}  // namespace

const char* restore_phase_word(RestorePhase p) { return phase_words[static_cast<std::size_t>(p)]; }

std::filesystem::path restore_journal_path(const std::filesystem::path& data_dir) {
  return recovery_dir(data_dir) / "restore-journal.json";
}

std::string marker_json(const Marker& m) {
  sj::OrderedJson o = sj::OrderedJson::object();
  o["version"] = m.version;
  o["phase"] = restore_phase_word(m.phase);
  o["seq"] = m.seq;
  o["at"] = format_rfc3339(m.at);
  o["by"] = sj::optional_value(m.by);
  return sj::pretty(o);
}

std::optional<Marker> parse_marker(std::string_view text, std::string* error) {
  try {
    const sj::Json o = sj::parse_object(text);
    Marker m;
    m.version = sj::text(sj::require(o, "version"), "version");
    const std::string phase = sj::text(sj::require(o, "phase"), "phase");
    bool known = false;
    for (std::size_t i = 0; i < phase_words.size(); ++i) {
      if (phase == phase_words[i]) {
        m.phase = static_cast<RestorePhase>(i);
        known = true;
      }
    }
    // An unknown phase is refused, not replaced by a default, so read_marker reports the journal
    // as damaged.
    if (!known) throw sj::DecodeError{"unknown variant `" + phase + "`"};
    m.seq = sj::unsigned_int(sj::require(o, "seq"), "seq");
    m.at = sj::time(sj::require(o, "at"), "at");
    m.by = sj::optional_text(o, "by");
    return m;
  } catch (const sj::DecodeError& e) {
    if (error) *error = e.message;
    return std::nullopt;
  }
}

MarkerRead read_marker(const std::filesystem::path& data_dir, std::chrono::steady_clock::duration window) {
  const Deadline deadline = deadline_after(window);
  const auto file = restore_journal_path(data_dir);
  std::string bytes;
  const fs::SysError e = retry_fs([&] { return read_bytes(file, bytes).code; }, deadline);
  MarkerRead out;
  // A missing file or folder is no failure: the result goes back as it was constructed, with no
  // marker and no error text.
  if (e.code == ENOENT || e.code == ENOTDIR) return out;
  if (e.code != 0) {
    out.kind = MarkerRead::Kind::unreadable;
    out.sys = e;
    return out;
  }
  // The bytes were read, so bad text counts as damaged, not unreadable, and the parser never sees
  // it.
  if (!utf8::is_valid(bytes)) {
    out.kind = MarkerRead::Kind::damaged;
    out.error = "stream did not contain valid UTF-8";
    return out;
  }
  if (auto m = parse_marker(bytes, &out.error)) {
    out.kind = MarkerRead::Kind::marker;
    out.marker = std::move(*m);
  } else {
    out.kind = MarkerRead::Kind::damaged;
  }
  return out;
}

Status write_marker(const std::filesystem::path& data_dir, const Marker& m) {
  const auto dir = recovery_dir(data_dir);
  if (int rc = create_dir_all_owned(dir)) return BackupError::file("creating the recovery folder", rc);
  const std::string text = marker_json(m);
  // The window starts before the temporary file is written, so a slow flush leaves less time for
  // repeating the rename.
  const Deadline deadline = deadline_after(retry_window);
  const auto file = restore_journal_path(data_dir);
  // In the same folder as the journal, so the rename stays on one file system. The process id
  // keeps two processes from writing the same temporary file.
  const auto temp = dir / ("restore-journal.json." + std::to_string(platform::current_process_id()) + ".tmp");
  // The contents are flushed before the rename; otherwise a power cut could leave the journal's
  // name on an incomplete file.
  if (Status s = write_file_synced(temp, text); !s) return s;
  const fs::SysError e = retry_fs([&] { return fs::rename(temp, file); }, deadline);
  if (e.code != 0) {
    (void)fs::remove_file(temp);
    return BackupError::file("replacing " + path_text(file), e);
  }
  (void)fs::sync_dir(dir);
  return {};
}

Status clear_restore_marker(const std::filesystem::path& data_dir, std::chrono::steady_clock::duration window) {
  const Deadline deadline = deadline_after(window);
  const auto file = restore_journal_path(data_dir);
  const fs::SysError e = retry_fs(
      [&] {
        const int rc = fs::remove_file(file);
        // A journal that is already gone counts as removed, so clearing can be repeated.
        return rc == ENOENT ? 0 : rc;
      },
      deadline);
  if (e.code != 0) return BackupError::file("removing the restore marker", e);
  // Reached just once the journal is gone: if its removal fails, the sign-in command stays
  // registered along with it.
  remove_runonce_value(runonce_restore_value);
  return {};
}

// Returns nothing, so a caller cannot tell whether the value was stored and must not depend on it.
void set_runonce_restore(std::string_view command_line) {
  const auto root = platform::registry::default_root();
  if (!root) return;
  platform::registry::Store store(*root);
  (void)store.set_string(runonce_key, runonce_restore_value, command_line);
}

void clear_runonce_check() { remove_runonce_value(runonce_check_value); }

}  // namespace tivra::backup
