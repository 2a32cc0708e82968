// The job pipeline: gets the printer bytes of one document onto paper. It
// records the job in the history, holds the printer for each attempt, sends
// the job prefix and the bytes over a fresh connection, checks the printer
// after a complete send, retries by kind of failure, and ends the job as
// printed or failed with the reason in the cashier's words. The prefix goes
// out as soon as the printer is open and the bytes a piece at a time, each
// made while the one before it is on the wire.
#pragma once

#include <asio/awaitable.hpp>
#include <asio/thread_pool.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "printing/errors/outcome.h"
#include "printing/jobs/job_manager.h"
#include "printing/records/printer_config.h"

namespace tivra::printing {

inline constexpr std::size_t job_chunk_bytes = 4096;
inline constexpr std::uint32_t max_job_attempts = 4;

// The bytes of one job after its prefix, copies included, a piece at a time;
// each attempt takes them again from the first piece.
class JobBytes {
 public:
  virtual ~JobBytes() = default;
  // Starts again from the first piece.
  virtual void restart() = 0;
  // The next piece, nothing once the job is complete, or why it cannot be
  // made (the job then fails: a second try would make the same). Called on
  // the blocking pool, one call at a time, while the piece before it is
  // being sent.
  virtual Outcome<std::optional<std::vector<std::uint8_t>>> next() = 0;
  // The job's length when it is known before its last piece is made.
  virtual std::optional<std::size_t> known_size() const { return std::nullopt; }
};

// A job whose bytes were all made beforehand: one piece.
std::unique_ptr<JobBytes> whole_job(std::vector<std::uint8_t> bytes);

// Everything one run needs; the caller keeps it alive until the run ends.
struct PrintRun {
  asio::thread_pool& blocking;                 // where the printer's connection is opened, written and read
  std::shared_ptr<PrintJobManagerState> jobs;  // where the job is recorded; its timing paces the run
  PrinterConfig printer;
  std::unique_ptr<JobBytes> bytes;
  std::string description;
};

// Done when the job printed, else the error that ended it. A run that ends
// by an unexpected failure still leaves its job failed.
asio::awaitable<Outcome<void>> run_print_job(PrintRun& run);

// The copies a print command prints: 0 counts as 1, above 10 as 10.
std::uint32_t bounded_copies(std::uint32_t copies);

}  // namespace tivra::printing
