#include "printing/jobs/print_pipeline.h"

#include <fmt/format.h>

#include <algorithm>
#include <asio/experimental/awaitable_operators.hpp>
#include <utility>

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
// only an upper bound. A job made as it is sent may not know its length yet.
PrinterError stopped_partway(const PrinterError& cause, const Transport& transport, std::uint64_t handed_over,
                             std::optional<std::size_t> total) {
  const auto told = transport_bytes_taken(transport);
  std::uint64_t taken = told ? told->count : handed_over;
  if (total) taken = std::min<std::uint64_t>(taken, *total);
  const std::string what =
      transport_closed_by_printer(transport) ? std::string("the printer closed the connection") : cause.message();
  const std::string of = total ? fmt::format(" of {}", *total) : std::string();
  if (told && told->at_most)
    return PrinterError::stopped_mid_job(fmt::format("{}, after up to {}{} bytes sent", what, taken, of));
  return PrinterError::stopped_mid_job(fmt::format("{}, after {}{} bytes", what, taken, of));
}

// Whether the printer may hold part of the job: a write went through, or the
// connection tells that the printer took some of a write that failed (a
// Bluetooth LE printer that stalls after acknowledging pieces of the first).
bool printer_took_some(const Transport& transport, std::size_t sent) {
  const auto told = transport_bytes_taken(transport);
  return sent > 0 || (told && told->count > 0);
}

using Bytes = std::vector<std::uint8_t>;
using Piece = Outcome<std::optional<Bytes>>;

class WholeJob final : public JobBytes {
 public:
  explicit WholeJob(Bytes bytes) : bytes_(std::move(bytes)) {}
  void restart() override { given_ = false; }
  Piece next() override {
    if (std::exchange(given_, true)) return std::optional<Bytes>{};
    return std::optional<Bytes>(bytes_);
  }
  std::optional<std::size_t> known_size() const override { return bytes_.size(); }

 private:
  Bytes bytes_;
  bool given_ = false;
};

Piece piece_failed(PrinterError e) { return Piece(std::move(e)); }

// The job's next piece, made on the blocking pool, where renders hold the
// font locks. (A plain function: the work is moved straight into the job.)
asio::awaitable<Piece> next_piece(PrintRun& run) {
  JobBytes* bytes = run.bytes.get();
  return on_blocking_pool<Piece>(
      run.blocking, [bytes] { return bytes->next(); }, &piece_failed);
}

// One attempt's send: where it is and what it has handed over.
struct Sending {
  PrintRun& run;
  Transport& transport;
  std::optional<std::size_t> total;  // prefix included, once known
  std::size_t sent = 0;
};

// Writes a piece in chunks, so that a break tells how much already went out.
asio::awaitable<Outcome<void>> write_piece(Sending& s, const Bytes& piece) {
  for (std::size_t at = 0; at < piece.size();) {
    const std::size_t length = std::min(job_chunk_bytes, piece.size() - at);
    auto written = co_await transport_write(s.run.blocking, s.transport, std::span(piece).subspan(at, length));
    if (!written) {
      if (!printer_took_some(s.transport, s.sent)) co_return written;
      co_return stopped_partway(written.error(), s.transport, s.sent, s.total);
    }
    at += length;
    s.sent += length;
  }
  co_return Outcome<void>();
}

// How one send ended: done, or the failure and whether it ends the job.
struct SendResult {
  Outcome<void> sent;
  bool final = false;
  std::size_t total = 0;  // the bytes sent, once all were
};

// A spooler printer takes the job as one document: every piece is made
// before anything is sent.
asio::awaitable<SendResult> send_to_spooler(PrintRun& run, Transport& transport) {
  Bytes job = wrap_job_payload({});
  for (;;) {
    auto piece = co_await next_piece(run);
    if (!piece) co_return SendResult{piece.error(), true};
    if (!piece.value()) break;
    job.insert(job.end(), piece.value()->begin(), piece.value()->end());
  }
  co_return SendResult{co_await transport_write(run.blocking, transport, job), false, job.size()};
}

// Sends the prefix as soon as the printer is open (it needs nothing made),
// then each piece while the next is made. A job counts as sent only once its
// bytes have left the till: a printer that accepts the connection and never
// reads has printed nothing. A piece that cannot be made ends the job: as
// that failure while only the prefix, which prints nothing, went out, else as
// stopped partway, since part of it may be on paper.
asio::awaitable<SendResult> send_job(PrintRun& run, Transport& transport) {
  using namespace asio::experimental::awaitable_operators;
  run.bytes->restart();
  if (std::holds_alternative<SystemTransport>(transport)) co_return co_await send_to_spooler(run, transport);
  Bytes piece = wrap_job_payload({});
  const std::size_t prefix = piece.size();
  const auto known = run.bytes->known_size();
  Sending s{run, transport, known ? std::optional<std::size_t>(prefix + *known) : std::nullopt};
  for (;;) {
    auto both = write_piece(s, piece) && next_piece(run);  // named: never a temporary of the co_await
    auto [written, next] = co_await std::move(both);
    if (!written) co_return SendResult{std::move(written), false};
    if (!next) {
      if (s.sent <= prefix) co_return SendResult{next.error(), true};
      co_return SendResult{
          PrinterError::stopped_mid_job(fmt::format("{}, after {} bytes", next.error().message(), s.sent)), true};
    }
    if (!next.value()) break;
    piece = std::move(*next.value());
  }
  s.total = s.sent;
  if (auto left = co_await transport_wait_sent(transport, run.jobs->timing->sent_limit); !left)
    co_return SendResult{stopped_partway(left.error(), transport, s.sent, s.total), false};
  co_return SendResult{Outcome<void>(), false, s.sent};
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

  SendResult sent = co_await send_job(run, transport);
  if (!sent.sent) {
    transport_close(transport);
    const bool mid_job = sent.sent.error().kind() == PrinterErrorKind::StoppedMidJob;
    co_return AttemptResult{std::move(sent.sent), sent.final || mid_job};
  }
  co_await update_print_job(run.jobs, id, PrintJobState::verifyingStatus());
  auto checked = co_await check_after_send(run, transport, sent.total);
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

std::unique_ptr<JobBytes> whole_job(std::vector<std::uint8_t> bytes) {
  return std::make_unique<WholeJob>(std::move(bytes));
}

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
