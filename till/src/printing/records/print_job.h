// A print job as the job manager keeps and announces it, and its compact JSON
// form: the payload of "print-job-update" and an element of the recent-jobs
// answer. Every member is written, in a fixed order, with no white space.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json_write.h"

namespace tivra::printing {

struct PrintJobState {
  // In the order of declaration; the text of each is its "status".
  enum class Status : std::uint8_t { queued, sending, verifyingStatus, success, retrying, failed };

  Status status = Status::queued;
  std::uint8_t attempt = 0;  // retrying only
  std::string reason;        // retrying and failed only

  static PrintJobState queued() { return {Status::queued, 0, {}}; }
  static PrintJobState sending() { return {Status::sending, 0, {}}; }
  static PrintJobState verifyingStatus() { return {Status::verifyingStatus, 0, {}}; }
  static PrintJobState success() { return {Status::success, 0, {}}; }
  static PrintJobState retrying(std::uint8_t attempt, std::string reason) {
    return {Status::retrying, attempt, std::move(reason)};
  }
  static PrintJobState failed(std::string reason) { return {Status::failed, 0, std::move(reason)}; }

  bool operator==(const PrintJobState&) const = default;
};

// "queued", "sending", "verifyingStatus", "success", "retrying", "failed".
std::string_view print_job_status_text(PrintJobState::Status status);

struct PrintJob {
  std::string id;
  PrintJobState state;
  std::string createdAt;                   // RFC 3339 UTC text, see print_time_text
  std::optional<std::string> completedAt;  // set when the job succeeded or failed
  std::uint8_t attempts = 0;               // retries counted so far
  std::string description;                 // for people, such as "Receipt #1042"

  bool operator==(const PrintJob&) const = default;
};

// The RFC 3339 text of a time in UTC, as jobs and statuses store it: seconds,
// then a fraction of 3, 6 or 9 digits (the shortest that shows every non-zero
// digit; none when zero), then "+00:00", never "Z".
std::string print_time_text(std::chrono::system_clock::time_point at);

// {"status":"queued"}, {"status":"retrying","attempt":2,"reason":"..."}, ...
void write_print_job_state(const PrintJobState& state, std::string& out);
// {"id":..,"state":{..},"createdAt":..,"completedAt":..|null,"attempts":N,"description":..}
void write_print_job(const PrintJob& job, std::string& out);

// Member writers of the job form, in the style of json::ObjectWriter.
void write_job_status_field(json::ObjectWriter& object, const PrintJobState& state);  // "state"
void write_u8_field(json::ObjectWriter& object, std::string_view key, std::uint8_t value);

}  // namespace tivra::printing
