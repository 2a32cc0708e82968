/*
 * Turns the update state into the JSON the page reads and compares dotted version numbers. Enum
 * values and the variant's index pick their words from fixed tables, so the tables and the
 * declarations in the header must keep the same order. A status is written by nested writers that
 * all append to one string: the status object opens, the phase writes its kind and then its own
 * members through a visitor, and each inner object is closed before the outer one goes on.
 */
#include "safe_update/update_phase.h"

#include <array>
#include <charconv>

#include "core/json_write.h"

namespace tivra::safe_update {

namespace {

// Indexed by the value of UpdateFailure: install_failed is 4 and finds the fifth word. A new value
// needs its word at the same place, and parse_update_failure reads the table the other way round.
constexpr std::array<const char*, 9> failure_words = {"check_failed",     "download_failed", "signature_invalid",
                                                      "backup_failed",    "install_failed",  "first_start_failed",
                                                      "migration_failed", "start_failed",    "revert_failed"};

constexpr std::array<const char*, 7> block_words = {"sale_open",     "payment_open", "printing",    "outbox_unsent",
                                                    "below_minimum", "no_previous",  "parked_sales"};

// Indexed by the alternative's position in UpdatePhase, so reordering the variant changes the
// words sent.
constexpr std::array<const char*, 9> kind_words = {"idle",       "checking",   "downloading", "backing_up", "ready",
                                                   "installing", "restarting", "done",        "failed"};

std::uint64_t version_part(std::string_view part) {
  // from_chars takes no plus sign, so one is removed here; a second one makes the part 0.
  if (!part.empty() && part.front() == '+') part.remove_prefix(1);
  if (part.empty()) return 0;
  std::uint64_t value = 0;
  const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  // Digits followed by anything else count as 0, not as the leading number: "10rc" gives 0 and not
  // 10. A value past 64 bits sets `ec` and ends here too.
  if (ec != std::errc() || ptr != part.data() + part.size()) return 0;
  return value;
}

// One overload for each alternative of UpdatePhase; without one for a new alternative std::visit
// does not compile. The writer is held by reference, so the members land in the object that
// write_update_phase opened.
struct PhaseMembers {
  json::ObjectWriter& w;
  void operator()(const phase::Idle&) const {}
  void operator()(const phase::Checking&) const {}
  void operator()(const phase::Downloading& d) const {
    w.string_field("version", d.version).u64_field("pct", d.pct).u64_field("bytes", d.bytes);
    w.optional_u64_field("totalBytes", d.total_bytes);
  }
  void operator()(const phase::BackingUp& b) const { w.string_field("version", b.version).u64_field("pct", b.pct); }
  void operator()(const phase::Ready& r) const {
    w.string_field("version", r.version)
        .optional_string_field("notes", r.notes)
        .bool_field("needsConfirm", r.needs_confirm);
    // An absent list is null, while an empty one is written as [].
    if (r.blocked) write_block_reasons(w.key("blocked"), *r.blocked);
    else w.null_field("blocked");
  }
  void operator()(const phase::Installing& p) const { w.string_field("version", p.version); }
  void operator()(const phase::Restarting& p) const { w.string_field("version", p.version); }
  void operator()(const phase::Done& p) const { w.string_field("version", p.version); }
  void operator()(const phase::Failed& f) const {
    w.string_field("reason", update_failure_word(f.reason)).optional_string_field("detail", f.detail);
    w.bool_field("restored", f.restored);
  }
};

}  // namespace

const char* update_failure_word(UpdateFailure f) { return failure_words[static_cast<std::size_t>(f)]; }

// Compares exactly, including case; an unknown word gives nullopt and leaves the fallback to the
// caller.
std::optional<UpdateFailure> parse_update_failure(std::string_view word) {
  for (std::size_t i = 0; i < failure_words.size(); ++i)
    if (word == failure_words[i]) return static_cast<UpdateFailure>(i);
  return std::nullopt;
}

const char* block_reason_word(BlockReason r) { return block_words[static_cast<std::size_t>(r)]; }

const char* phase_kind(const UpdatePhase& p) { return kind_words[p.index()]; }

void write_block_reasons(std::string& out, const std::vector<BlockReason>& reasons) {
  json::ArrayWriter list(out);
  for (BlockReason r : reasons) json::write_string(list.element(), block_reason_word(r));
  list.close();
}

void write_update_phase(std::string& out, const UpdatePhase& p) {
  json::ObjectWriter w(out);
  w.string_field("kind", phase_kind(p));
  std::visit(PhaseMembers{w}, p);
  w.close();
}

std::string update_phase_json(const UpdatePhase& p) {
  std::string out;
  write_update_phase(out, p);
  return out;
}

std::string update_status_json(const UpdateStatus& s) {
  std::string out;
  json::ObjectWriter w(out);
  write_update_phase(w.key("state"), s.state);
  w.string_field("current", s.current);
  if (s.previous) {
    json::ObjectWriter p(w.key("previous"));
    p.string_field("version", s.previous->version).string_field("savedAt", s.previous->saved_at);
    p.close();
  } else {
    w.null_field("previous");
  }
  w.optional_string_field("minimumVersion", s.minimum_version);
  if (s.skipped) {
    json::ObjectWriter k(w.key("skipped"));
    k.string_field("version", s.skipped->version).string_field("reason", s.skipped->reason);
    k.close();
  } else {
    w.null_field("skipped");
  }
  w.close();
  return out;
}

std::vector<std::uint64_t> parse_version_parts(std::string_view text) {
  std::vector<std::uint64_t> parts;
  for (;;) {
    // Without a full stop `dot` is npos, and substr then takes the whole rest. An empty text
    // therefore gives one part 0, and "1." gives 1 and 0.
    const std::size_t dot = text.find('.');
    parts.push_back(version_part(text.substr(0, dot)));
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

bool is_older_version(std::string_view a, std::string_view b) {
  const auto pa = parse_version_parts(a);
  const auto pb = parse_version_parts(b);
  // Compares numbers and not text: for "0.4.9" and "0.4.10" the third parts decide, 9 < 10. "1.2"
  // and "1.2.0" agree as far as both go, so the lengths 2 and 3 decide.
  for (std::size_t i = 0; i < pa.size() && i < pb.size(); ++i)
    if (pa[i] != pb[i]) return pa[i] < pb[i];
  return pa.size() < pb.size();
}

}  // namespace tivra::safe_update
