/*
 * Pins the exact JSON text written for print jobs, their states and printer statuses, and the text
 * form of print times. Small helpers hand the writers an empty string and return what was put
 * there, and most tests compare it whole, so key order, nulls and escaping count as much as the
 * values. Times reach a job or a status as ready-made text, so their formatting is tested
 * separately, on time points.
 */
#include <gtest/gtest.h>

#include "printing/records/print_job.h"
#include "printing/records/printer_status.h"

namespace tivra::printing {
namespace {

std::string job_text(const PrintJob& job) {
  std::string out;
  write_print_job(job, out);
  return out;
}

std::string state_text(const PrintJobState& state) {
  std::string out;
  write_print_job_state(state, out);
  return out;
}

// Further keys appear only where the state carries data: attempt and reason for retrying, reason
// for failed. An empty reason is still written, as "reason":"", and not dropped.
TEST(PrintJobState, EveryStateForm) {
  const std::pair<PrintJobState, const char*> cases[] = {
      {PrintJobState::queued(), R"({"status":"queued"})"},
      {PrintJobState::sending(), R"({"status":"sending"})"},
      {PrintJobState::verifyingStatus(), R"({"status":"verifyingStatus"})"},
      {PrintJobState::success(), R"({"status":"success"})"},
      {PrintJobState::retrying(2, "Timeout"), R"({"status":"retrying","attempt":2,"reason":"Timeout"})"},
      {PrintJobState::retrying(255, ""), R"({"status":"retrying","attempt":255,"reason":""})"},
      {PrintJobState::failed("Printer not found: usb"), R"({"status":"failed","reason":"Printer not found: usb"})"},
  };
  for (const auto& [state, expected] : cases) EXPECT_EQ(state_text(state), expected);
}

// The queued state, the null completedAt and the zero attempts are not set here; they come from
// the defaults of a new PrintJob.
TEST(PrintJob, QueuedJobGolden) {
  PrintJob job;
  job.id = "job-1";
  job.createdAt = "2026-12-15T03:30:00.123+00:00";
  job.description = "Receipt #1042";
  EXPECT_EQ(job_text(job), R"({"id":"job-1","state":{"status":"queued"},"createdAt":"2026-12-15T03:30:00.123+00:00",)"
                           R"("completedAt":null,"attempts":0,"description":"Receipt #1042"})");
}

TEST(PrintJob, FinishedJobEscapesTextAndKeepsArabic) {
  PrintJob job;
  job.id = "j\"2";
  job.state = PrintJobState::failed("Connection failed: \"COM3\"\\x\nnext\x01");
  job.createdAt = "2026-12-15T03:30:00+00:00";
  job.completedAt = "2026-12-15T03:30:05.000000001+00:00";
  job.attempts = 255;
  job.description = "إيصال #7\t";
  EXPECT_EQ(job_text(job),
            R"({"id":"j\"2","state":{"status":"failed","reason":"Connection failed: \"COM3\"\\x\nnext\u0001"},)"
            R"("createdAt":"2026-12-15T03:30:00+00:00","completedAt":"2026-12-15T03:30:05.000000001+00:00",)"
            R"("attempts":255,"description":"إيصال #7\t"})");
}

TEST(PrintTimeText, FractionOfThreeSixOrNineDigitsAndNumericOffset) {
  using namespace std::chrono;
  const auto base = sys_days{year{2026} / 12 / 15} + hours{3} + minutes{30};
  // The fraction takes the shortest of the three widths that loses nothing: 120 ms gives .120, but
  // 123400 µs is no whole number of milliseconds and gives .123400. A zero fraction drops the
  // point too. The nanosecond rows need a system_clock that holds nanoseconds, since chrono
  // converts implicitly only without loss.
  const std::pair<system_clock::duration, const char*> cases[] = {
      {seconds{0}, "2026-12-15T03:30:00+00:00"},
      {milliseconds{120}, "2026-12-15T03:30:00.120+00:00"},
      {microseconds{1}, "2026-12-15T03:30:00.000001+00:00"},
      {microseconds{123400}, "2026-12-15T03:30:00.123400+00:00"},
      {nanoseconds{5}, "2026-12-15T03:30:00.000000005+00:00"},
      {seconds{59} + nanoseconds{999999999}, "2026-12-15T03:30:59.999999999+00:00"},
  };
  // base counts whole minutes, so it is rebuilt as a system_clock time point before the finer
  // offset is added.
  for (const auto& [offset, expected] : cases)
    EXPECT_EQ(print_time_text(system_clock::time_point(base.time_since_epoch()) + offset), expected);
  // Before the epoch the fraction still counts forward from the whole second.
  EXPECT_EQ(print_time_text(system_clock::time_point(milliseconds{-1})), "1969-12-31T23:59:59.999+00:00");
}

std::string status_text(const PrinterStatus& status) {
  std::string out;
  write_printer_status(status, out);
  return out;
}

TEST(PrinterStatus, NeverMeasuredGolden) {
  EXPECT_EQ(status_text(PrinterStatus::never_measured()),
            R"({"reachable":false,"online":false,"coverOpen":false,"paperNearEnd":false,"paperPresent":true,)"
            R"("drawerOpen":false,"cutterError":false,"recoverableError":false,"unrecoverableError":false,)"
            R"("severity":"error","summaryKey":"offline","lastUpdated":null})");
}

TEST(PrinterStatus, EachFlagInItsOwnPlace) {
  // One flag at a time, so a swapped pair of members shows.
  bool PrinterStatus::*const flags[] = {
      &PrinterStatus::reachable,    &PrinterStatus::online,           &PrinterStatus::coverOpen,
      &PrinterStatus::paperNearEnd, &PrinterStatus::paperPresent,     &PrinterStatus::drawerOpen,
      &PrinterStatus::cutterError,  &PrinterStatus::recoverableError, &PrinterStatus::unrecoverableError};
  // Runs parallel to flags and in the order of the written JSON. A new flag needs an entry at the
  // same place in both arrays, and both loop bounds of 9 raised.
  const char* keys[] = {"reachable",  "online",      "coverOpen",        "paperNearEnd",      "paperPresent",
                        "drawerOpen", "cutterError", "recoverableError", "unrecoverableError"};
  for (std::size_t i = 0; i < 9; ++i) {
    PrinterStatus status;
    // A new PrinterStatus has paperPresent set to true, so the flags are cleared before one is
    // raised.
    for (auto flag : flags) status.*flag = false;
    status.*flags[i] = true;
    std::string expected = "{";
    for (std::size_t k = 0; k < 9; ++k)
      expected += std::string("\"") + keys[k] + "\":" + (k == i ? "true" : "false") + ",";
    // The writer does not derive severity or summaryKey from the flags: with just online raised,
    // the defaults error and offline are still written.
    expected += R"("severity":"error","summaryKey":"offline","lastUpdated":null})";
    EXPECT_EQ(status_text(status), expected) << keys[i];
  }
}

TEST(PrinterStatus, MeasuredStatusGolden) {
  PrinterStatus status;
  status.reachable = true;
  status.online = true;
  status.paperNearEnd = true;
  status.severity = StatusSeverity::warning;
  status.summaryKey = "paperLow";
  status.lastUpdated = "2026-12-15T03:31:00.500+00:00";
  EXPECT_EQ(status_text(status),
            R"({"reachable":true,"online":true,"coverOpen":false,"paperNearEnd":true,"paperPresent":true,)"
            R"("drawerOpen":false,"cutterError":false,"recoverableError":false,"unrecoverableError":false,)"
            R"("severity":"warning","summaryKey":"paperLow","lastUpdated":"2026-12-15T03:31:00.500+00:00"})");
  // The same record is written again with another severity; the rest of its text was already
  // compared above.
  status.severity = StatusSeverity::ok;
  EXPECT_NE(status_text(status).find(R"("severity":"ok")"), std::string::npos);
}

}  // namespace
}  // namespace tivra::printing
