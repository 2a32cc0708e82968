/*
 * Writes print jobs and their states as compact JSON, and formats the times that jobs store. The
 * job writer nests the state by passing on the string that key() returns, to which the state
 * writer appends an object of its own. Times are already text when a job is written, so the writer
 * copies them as they are.
 */
#include "printing/records/print_job.h"

#include <array>
#include <fmt/format.h>

#include "core/time_text.h"

namespace tivra::printing {

namespace {

// Indexed by the Status number, so the order must match the enum: retrying is 4 and finds
// "retrying".
constexpr std::array<std::string_view, 6> status_texts = {"queued",  "sending",  "verifyingStatus",
                                                          "success", "retrying", "failed"};

// The fraction of a second, with 3, 6 or 9 digits: the shortest that keeps
// every non-zero digit; nothing at all when it is zero.
std::string fraction_text(std::int64_t nanoseconds) {
  if (nanoseconds == 0) return {};
  // The zero padding keeps the place value: 5'000'000 ns becomes ".005", not ".5". With 1'500'000
  // ns this test fails and the next one gives ".001500".
  if (nanoseconds % 1'000'000 == 0) return fmt::format(".{:03}", nanoseconds / 1'000'000);
  if (nanoseconds % 1'000 == 0) return fmt::format(".{:06}", nanoseconds / 1'000);
  return fmt::format(".{:09}", nanoseconds);
}

}  // namespace

std::string_view print_job_status_text(PrintJobState::Status status) {
  return status_texts.at(static_cast<std::size_t>(status));
}

std::string print_time_text(std::chrono::system_clock::time_point at) {
  using namespace std::chrono;
  const auto since_epoch = duration_cast<nanoseconds>(at.time_since_epoch());
  // floor goes to the earlier second, which keeps the remainder from being negative before 1970:
  // -0.25 s splits into -1 s and 750'000'000 ns. A duration_cast would round towards zero and
  // leave a negative fraction.
  const auto whole = floor<seconds>(since_epoch);
  const std::int64_t nanos = (since_epoch - whole).count();
  // Only whole seconds go in, so the fraction comes from fraction_text alone.
  std::string text = time_text::format_utc(duration_cast<milliseconds>(whole).count(), 0);
  // format_utc ends with the offset "+00:00"; the fraction goes before it.
  text.insert(text.size() - 6, fraction_text(nanos));
  return text;
}

void write_print_job_state(const PrintJobState& state, std::string& out) {
  json::ObjectWriter object(out);
  object.string_field("status", print_job_status_text(state.status));
  // Members that a state does not use are left out rather than written as null, so a failed state
  // has a reason but no attempt.
  if (state.status == PrintJobState::Status::retrying) write_u8_field(object, "attempt", state.attempt);
  if (state.status == PrintJobState::Status::retrying || state.status == PrintJobState::Status::failed)
    object.string_field("reason", state.reason);
  object.close();
}

void write_job_status_field(json::ObjectWriter& object, const PrintJobState& state) {
  // key() runs before the call it is an argument of, so the member name is in place when the
  // state's object is appended.
  write_print_job_state(state, object.key("state"));
}

void write_u8_field(json::ObjectWriter& object, std::string_view key, std::uint8_t value) {
  object.u64_field(key, value);
}

void write_print_job(const PrintJob& job, std::string& out) {
  json::ObjectWriter object(out);
  object.string_field("id", job.id);
  write_job_status_field(object, job.state);
  object.string_field("createdAt", job.createdAt);
  object.optional_string_field("completedAt", job.completedAt);
  write_u8_field(object, "attempts", job.attempts);
  object.string_field("description", job.description);
  object.close();
}

}  // namespace tivra::printing
