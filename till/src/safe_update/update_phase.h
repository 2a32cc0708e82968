// The till's update state as the page sees it: the phase of an update
// (UpdatePhase, tagged by "kind"), why one failed or is blocked, the previous
// and the skipped version, and the snapshot UpdateStatus that the event
// "tivra://update-state" and the command update_status carry; with their JSON
// and the dotted-number version comparison.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tivra::safe_update {

enum class UpdateFailure : std::uint8_t {
  check_failed,
  download_failed,
  signature_invalid,
  backup_failed,
  install_failed,
  first_start_failed,
  migration_failed,
  start_failed,
  revert_failed,
};
const char* update_failure_word(UpdateFailure f);
std::optional<UpdateFailure> parse_update_failure(std::string_view word);

enum class BlockReason : std::uint8_t {
  sale_open,
  payment_open,
  printing,
  outbox_unsent,
  below_minimum,
  no_previous,
  parked_sales,
};
const char* block_reason_word(BlockReason r);

namespace phase {
struct Idle {
  friend bool operator==(const Idle&, const Idle&) = default;
};
struct Checking {
  friend bool operator==(const Checking&, const Checking&) = default;
};
struct Downloading {
  std::string version;
  std::uint8_t pct = 0;
  std::uint64_t bytes = 0;
  std::optional<std::uint64_t> total_bytes;
  friend bool operator==(const Downloading&, const Downloading&) = default;
};
struct BackingUp {
  std::string version;
  std::uint8_t pct = 0;
  friend bool operator==(const BackingUp&, const BackingUp&) = default;
};
struct Ready {
  std::string version;
  std::optional<std::string> notes;
  bool needs_confirm = true;
  std::optional<std::vector<BlockReason>> blocked;  // null differs from an empty list
  friend bool operator==(const Ready&, const Ready&) = default;
};
struct Installing {
  std::string version;
  friend bool operator==(const Installing&, const Installing&) = default;
};
struct Restarting {
  std::string version;
  friend bool operator==(const Restarting&, const Restarting&) = default;
};
struct Done {
  std::string version;
  friend bool operator==(const Done&, const Done&) = default;
};
struct Failed {
  UpdateFailure reason = UpdateFailure::check_failed;
  std::optional<std::string> detail;
  bool restored = false;
  friend bool operator==(const Failed&, const Failed&) = default;
};
}  // namespace phase

// The alternatives in the order of their codes, 0 (idle) to 8 (failed).
using UpdatePhase = std::variant<phase::Idle, phase::Checking, phase::Downloading, phase::BackingUp, phase::Ready,
                                 phase::Installing, phase::Restarting, phase::Done, phase::Failed>;

const char* phase_kind(const UpdatePhase& p);

// The version held by the newest backup and when that backup was made.
struct PreviousVersion {
  std::string version;
  std::string saved_at;  // RFC 3339, UTC, whole seconds, "Z"
  friend bool operator==(const PreviousVersion&, const PreviousVersion&) = default;
};

// A version that failed on this till and is not offered again until a newer
// one is.
struct SkippedVersion {
  std::string version;
  std::string reason;  // the failure word the recovery tool wrote
  friend bool operator==(const SkippedVersion&, const SkippedVersion&) = default;
};

struct UpdateStatus {
  UpdatePhase state;
  std::string current;
  std::optional<PreviousVersion> previous;
  std::optional<std::string> minimum_version;
  std::optional<SkippedVersion> skipped;
};

// {"kind":...} first, then the variant's members in order; absent optional
// members are written as null.
void write_update_phase(std::string& out, const UpdatePhase& p);
std::string update_phase_json(const UpdatePhase& p);
void write_block_reasons(std::string& out, const std::vector<BlockReason>& reasons);
// {"state":...,"current":...,"previous":...,"minimumVersion":...,"skipped":...}
std::string update_status_json(const UpdateStatus& s);

// Each part between full stops as a number: its decimal value when it is
// only digits (after one optional '+'), else 0 (a letter, a minus sign, an
// empty part or a value past 64 bits).
std::vector<std::uint64_t> parse_version_parts(std::string_view text);

// True when `a` is older than `b`: the first differing part decides; when one
// list is the start of the other, the shorter one is older.
bool is_older_version(std::string_view a, std::string_view b);

}  // namespace tivra::safe_update
