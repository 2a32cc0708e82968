#include "printing/jobs/print_pipeline.h"

#include <fmt/format.h>

#include <algorithm>

#include "printing/escpos/escpos_commands.h"
#include "printing/jobs/retry_policy.h"
#include "printing/printer_lock/printer_lock.h"
#include "printing/status/status_query.h"

namespace tivra::printing {
namespace {

constexpr std::chrono::milliseconds settle_before_status{500};
constexpr int max_stale_reads = 64;
constexpr std::uint64_t stale_read_limit_ms = 20;

// How one attempt ended, and whether a failure already decided the job's end
// (the printer reported no paper or an open cover after a complete send).
struct AttemptResult {
  Outcome<void> printed;
  bool final = false;
};

// A job that broke off after part of it may have reached the paper, with
// what the printer took of the job's bytes as far as the connection tells,
// else what the writes handed over. A network printer's end acknowledges
// what its receive buffer holds and may drop it on hanging up: its count is
// only an upper bound.
PrinterError stopped_partway(const PrinterError& cause, const Transport& transport, std::uint64_t handed_over,
                             std::size_t total) {
  const auto told = transport_bytes_taken(transport);
  const std::uint64_t taken = std::min<std::uint64_t>(told ? told->count : handed_over, total);
  const std::string what =
      transport_closed_by_printer(transport) ? std::string("the printer closed the connection") : cause.message();
  if (told && told->at_most)
    return PrinterError::stopped_mid_job(fmt::format("{}, after up to {} of {} bytes sent", what, taken, total));
  return PrinterError::stopped_mid_job(fmt::format("{}, after {} of {} bytes", what, taken, total));
}

// Whether the printer may hold part of the job: a write went through, or the
// connection tells that the printer took some of a write that failed (a
// Bluetooth LE printer that stalls after acknowledging pieces of the first).
bool printer_took_some(const Transport& transport, std::size_t sent) {
  const auto told = transport_bytes_taken(transport);
  return sent > 0 || (told && told->count > 0);
}

// Sends the attempt's bytes: a spooler printer in one document, every other
// printer in chunks so that a break tells how much already went out. A job
// counts as sent only once its bytes have left the till: a printer that
// accepts the connection and never reads has printed nothing.
asio::awaitable<Outcome<void>> send_bytes(PrintRun& run, Transport& transport, const std::vector<std::uint8_t>& bytes) {
  auto& pool = run.blocking;
  if (std::holds_alternative<SystemTransport>(transport)) co_return co_await transport_write(pool, transport, bytes);
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const std::size_t length = std::min(job_chunk_bytes, bytes.size() - sent);
    auto written = co_await transport_write(pool, transport, std::span(bytes).subspan(sent, length));
    if (!written) {
      if (!printer_took_some(transport, sent)) co_return written;
      co_return stopped_partway(written.error(), transport, sent, bytes.size());
    }
    sent += length;
  }
  if (auto left = co_await transport_wait_sent(transport, run.jobs->timing->sent_limit); !left)
    co_return stopped_partway(left.error(), transport, sent, bytes.size());
  co_return Outcome<void>();
}

// After a complete send: drop what the printer sent earlier, then ask it.
// Only a printer that does not answer in time cannot answer (the spooler
// never does): one that resets or closes the connection instead stopped
// partway through the job.
asio::awaitable<AttemptResult> check_after_send(PrintRun& run, Transport& transport, std::size_t total) {
  auto& pool = run.blocking;
  auto timing = run.jobs->timing;
  co_await print_wait(timing, "status-settle", settle_before_status);
  for (int i = 0; i < max_stale_reads; ++i) {
    auto stale = co_await transport_read(pool, transport, stale_read_limit_ms);
    if (!stale) break;
  }
  auto status = co_await query_printer_status(pool, transport, timing->now(),
                                              static_cast<std::uint64_t>(timing->status_reply_limit.count()));
  if (!status) {
    if (status.error().kind() != PrinterErrorKind::Io) co_return AttemptResult{};
    co_return AttemptResult{stopped_partway(status.error(), transport, total, total), true};
  }
  const auto& s = *status;
  if (!s.paperPresent) co_return AttemptResult{PrinterError::stopped_mid_job("the printer ran out of paper"), true};
  if (s.coverOpen) co_return AttemptResult{PrinterError::stopped_mid_job("the printer's cover is open"), true};
  co_return AttemptResult{};
}

asio::awaitable<AttemptResult> run_attempt(PrintRun& run, const std::string& id) {
  auto& pool = run.blocking;
  co_await update_print_job(run.jobs, id, PrintJobState::sending());
  AsyncGuard printer = co_await lock_printer(run.printer);
  auto opened = co_await open_transport_on_pool(pool, run.printer);
  if (!opened) co_return AttemptResult{opened.error(), false};
  Transport transport = std::move(opened).value();

  Outcome<void> sent;
  std::size_t total = 0;
  {
    const auto bytes = wrap_job_payload(run.bytes);  // freed before the status check
    total = bytes.size();
    sent = co_await send_bytes(run, transport, bytes);
  }
  if (!sent) {
    transport_close(transport);
    const bool mid_job = sent.error().kind() == PrinterErrorKind::StoppedMidJob;
    co_return AttemptResult{std::move(sent), mid_job};
  }
  co_await update_print_job(run.jobs, id, PrintJobState::verifyingStatus());
  auto checked = co_await check_after_send(run, transport, total);
  transport_close(transport);
  co_return checked;
}

asio::awaitable<Outcome<void>> run_attempts(PrintRun& run, const std::string& id) {
  auto timing = run.jobs->timing;
  for (std::uint32_t index = 0; index < max_job_attempts; ++index) {
    AttemptResult attempt = co_await run_attempt(run, id);
    if (attempt.printed) {
      co_await update_print_job(run.jobs, id, PrintJobState::success());
      co_return Outcome<void>();
    }
    const PrinterError& failure = attempt.printed.error();
    const RetryPolicy policy = retry_policy_for(failure);
    if (attempt.final || index >= policy.max_retries) {
      co_await update_print_job(run.jobs, id, PrintJobState::failed(failure.message()));
      co_return attempt.printed;
    }
    co_await update_print_job(run.jobs, id,
                              PrintJobState::retrying(static_cast<std::uint8_t>(index + 1), failure.message()));
    co_await print_wait(timing, "retry", retry_wait(policy, index));
  }
  co_return PrinterError::connection_failed("no attempt was made");  // the policies allow at most four
}

}  // namespace

std::uint32_t bounded_copies(std::uint32_t copies) { return std::clamp<std::uint32_t>(copies, 1, 10); }

asio::awaitable<Outcome<void>> run_print_job(PrintRun& run) {
  std::string id;
  {
    auto guard = co_await lock_job_manager(run.jobs);
    id = create_print_job(*guard.manager, run.description);
  }
  std::optional<PrinterError> died;
  try {
    co_return co_await run_attempts(run, id);
  } catch (const std::exception& e) {
    died = PrinterError::connection_failed(std::string("the print job ended unexpectedly: ") + e.what());
  }
  // The job must not stay active in the history, where it would block an
  // update install for the rest of the session.
  co_await update_print_job(run.jobs, id, PrintJobState::failed(died->message()));
  co_return *died;
}

}  // namespace tivra::printing
