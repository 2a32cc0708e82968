#include "printing/jobs/print_pipeline.h"

#include <fmt/format.h>

#include <algorithm>

#include "printing/escpos/escpos_commands.h"
#include "printing/jobs/retry_policy.h"
#include "printing/printer_lock/printer_lock.h"
#include "printing/status/status_query.h"
#include "printing/transport/blocking.h"

namespace tivra::printing {
namespace {

constexpr std::chrono::milliseconds settle_before_status{500};
constexpr int max_stale_reads = 64;
constexpr std::uint64_t stale_read_limit_ms = 20;

// The error of one attempt, and whether it already decided the job's end
// (the printer reported no paper or an open cover after a complete send).
struct AttemptResult {
  std::optional<PrinterError> error;
  bool final = false;
};

asio::awaitable<PrinterResult<Transport>> open_on_pool(asio::thread_pool& pool, const PrinterConfig& config) {
  // Named, never temporaries of the co_await: GCC 12 destroys such
  // temporaries twice.
  auto work = [copy = config] { return open_transport(copy); };
  auto joined = [](PrinterError e) { return PrinterResult<Transport>(std::move(e)); };
  co_return co_await on_blocking_pool<PrinterResult<Transport>>(pool, std::move(work), std::move(joined));
}

// Sends the attempt's bytes: a spooler printer in one document, every other
// printer in chunks so that a break tells how much already went out.
asio::awaitable<std::optional<PrinterError>> send_bytes(asio::thread_pool& pool, Transport& transport,
                                                        const std::vector<std::uint8_t>& bytes) {
  if (std::holds_alternative<SystemTransport>(transport)) co_return co_await transport_write(pool, transport, bytes);
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const std::size_t length = std::min(job_chunk_bytes, bytes.size() - sent);
    auto failed = co_await transport_write(pool, transport, std::span(bytes).subspan(sent, length));
    if (failed) {
      if (sent == 0) co_return failed;
      co_return PrinterError::stopped_mid_job(fmt::format("{}, after {} of {} bytes", failed->message(), sent, bytes.size()));
    }
    sent += length;
  }
  co_return std::nullopt;
}

// After a complete send: drop what the printer sent earlier, then ask it.
asio::awaitable<AttemptResult> check_after_send(PrintRun& run, Transport& transport) {
  auto& pool = run.app.blocking();
  auto timing = print_timing(run.app);
  co_await print_wait(timing, "status-settle", settle_before_status);
  for (int i = 0; i < max_stale_reads; ++i) {
    auto stale = co_await transport_read(pool, transport, stale_read_limit_ms);
    if (std::holds_alternative<PrinterError>(stale)) break;
  }
  auto status = co_await query_printer_status(pool, transport, timing->now());
  // A printer that cannot answer (the spooler never does) counts as printed.
  if (auto* s = std::get_if<PrinterStatus>(&status)) {
    if (!s->paperPresent) co_return AttemptResult{PrinterError::stopped_mid_job("the printer ran out of paper"), true};
    if (s->coverOpen) co_return AttemptResult{PrinterError::stopped_mid_job("the printer's cover is open"), true};
  }
  co_return AttemptResult{};
}

asio::awaitable<AttemptResult> run_attempt(PrintRun& run, const std::string& id) {
  auto& pool = run.app.blocking();
  co_await update_print_job(run.app, run.jobs, id, PrintJobState::sending());
  AsyncGuard printer = co_await lock_printer(run.printer);
  auto opened = co_await open_on_pool(pool, run.printer);
  if (auto* failed = std::get_if<PrinterError>(&opened)) co_return AttemptResult{*failed, false};
  Transport transport = std::move(std::get<Transport>(opened));

  std::optional<PrinterError> sent;
  {
    const auto bytes = wrap_job_payload(run.bytes);  // freed before the status check
    sent = co_await send_bytes(pool, transport, bytes);
  }
  if (sent) {
    transport_close(transport);
    co_return AttemptResult{*sent, sent->kind() == PrinterErrorKind::StoppedMidJob};
  }
  co_await update_print_job(run.app, run.jobs, id, PrintJobState::verifyingStatus());
  auto checked = co_await check_after_send(run, transport);
  transport_close(transport);
  co_return checked;
}

asio::awaitable<std::optional<PrinterError>> run_attempts(PrintRun& run, const std::string& id) {
  auto timing = print_timing(run.app);
  for (std::uint32_t index = 0; index < max_job_attempts; ++index) {
    AttemptResult attempt = co_await run_attempt(run, id);
    if (!attempt.error) {
      co_await update_print_job(run.app, run.jobs, id, PrintJobState::success());
      co_return std::nullopt;
    }
    const RetryPolicy policy = retry_policy_for(*attempt.error);
    if (attempt.final || index >= policy.max_retries) {
      co_await update_print_job(run.app, run.jobs, id, PrintJobState::failed(attempt.error->message()));
      co_return attempt.error;
    }
    co_await update_print_job(run.app, run.jobs, id,
                              PrintJobState::retrying(static_cast<std::uint8_t>(index + 1), attempt.error->message()));
    co_await print_wait(timing, "retry", retry_wait(policy, index));
  }
  co_return PrinterError::connection_failed("no attempt was made");  // the policies allow at most four
}

}  // namespace

std::uint32_t bounded_copies(std::uint32_t copies) { return std::clamp<std::uint32_t>(copies, 1, 10); }

asio::awaitable<std::optional<PrinterError>> run_print_job(PrintRun& run) {
  std::string id;
  {
    auto guard = co_await lock_job_manager(run.app, run.jobs);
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
  co_await update_print_job(run.app, run.jobs, id, PrintJobState::failed(died->message()));
  co_return died;
}

}  // namespace tivra::printing
